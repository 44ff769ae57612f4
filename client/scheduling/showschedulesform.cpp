/*
 * Builds the "Schedules" window in code: a date picker with step arrows, a read-only table driven
 * by ScheduleDayModel, a box of the date's sun, daylight-saving and group facts, a colour legend,
 * and the rule commands. Every date change, command and minute tick goes through RefreshGrid.
 * RefreshGrid has the runner rebuild from the chosen day, reloads the model, restores scroll and
 * selection, and rebuilds again from the present. Commands act on the selected row's Scheduler_ID
 * through ScheduleRuleTable or the shared editor, and failures go out as monitorLine. A
 * single-shot precise timer re-arms itself for each next whole minute.
 */
#include "showschedulesform.h"

#include "messagebox.h"
#include "scheduledayfacts.h"
#include "scheduledaymodel.h"
#include "schedulegroups.h"
#include "schedulerform.h"
#include "scheduleruletable.h"
#include "schedulerunner.h"
#include "wallclock.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The neutral caption marks that no row has been clicked since the last refresh.
// DisableEnableSchedulebutton_Click does nothing while it shows.
const QString NeutralCaption = QStringLiteral("Enable/Disable");
const QString DisableCaption = QStringLiteral("Disable this Schedule");
const QString EnableCaption = QStringLiteral("Enable this Schedule");
// The smallest window, 13250 x 5500 twips.
const QSize MinimumSize(13250 / 15, 5500 / 15);
// The macro column's share of the grid's width less 400 twips.
constexpr double MacroShare = 0.28;

// Sets the object name and hands the widget back, so creating and naming fit in one member
// initializer.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    return named(new QPushButton(text, parent), name);
}

QLineEdit *readOnlyBox(const char *name, QWidget *parent)
{
    auto *box = named(new QLineEdit(parent), name);
    box->setReadOnly(true);
    return box;
}

void paint(QPushButton *button, const QColor &colour)
{
    // An invalid colour clears the style sheet and returns the button to its default look.
    button->setStyleSheet(colour.isValid() ? QStringLiteral("background-color: %1").arg(colour.name())
                                           : QString());
}

} // namespace

ShowSchedulesForm::ShowSchedulesForm(const QSqlDatabase &db, ScheduleRunner &runner, SchedulerForm &editor,
                                     QWidget *parent)
    : QWidget(parent, Qt::Window), Label1(new QLabel(QStringLiteral("Show Me Scheduled events for:"), this)),
      ShowSchedulesforThisDateDTPicker(named(new QDateEdit(this), "ShowSchedulesforThisDateDTPicker")),
      UpDown1Down(named(new QToolButton(this), "UpDown1Down")),
      UpDown1Up(named(new QToolButton(this), "UpDown1Up")),
      TodayButton(button(QStringLiteral("Go to Today"), "TodayButton", this)),
      NoteLabel(
          named(new QLabel(QStringLiteral("Note: you are not looking at Today's Date"), this), "NoteLabel")),
      FlexGrid(named(new QTableView(this), "FlexGrid")),
      ExtraInfoFrame(
          named(new QGroupBox(QStringLiteral("Extra Information about this Date"), this), "ExtraInfoFrame")),
      SunriseLabel(named(new QLabel(ExtraInfoFrame), "SunriseLabel")),
      SunSetLabel(named(new QLabel(ExtraInfoFrame), "SunSetLabel")),
      DayLightSavingsLabel(named(new QLabel(ExtraInfoFrame), "DayLightSavingsLabel")),
      DayLightSavingsTextBox(readOnlyBox("DayLightSavingsTextBox", ExtraInfoFrame)),
      MemberofGroupLabel(
          named(new QLabel(QStringLiteral("Member of Group"), ExtraInfoFrame), "MemberofGroupLabel")),
      MemberofGroupTextBox(readOnlyBox("MemberofGroupTextBox", ExtraInfoFrame)),
      CreateNewScheduleButton(
          button(QStringLiteral("Create a New Schedule"), "CreateNewScheduleButton", this)),
      EditExistingScheduleButton(
          button(QStringLiteral("Edit this Schedule"), "EditExistingScheduleButton", this)),
      DeleteScheduleButton(button(QStringLiteral("Delete this Schedule"), "DeleteScheduleButton", this)),
      DisableEnableSchedulebutton(button(DisableCaption, "DisableEnableSchedulebutton", this)),
      CancelButton(button(QStringLiteral("Ok"), "CancelButton", this)), m_db(db), m_runner(runner),
      m_editor(editor), m_model(new ScheduleDayModel(this))
{
    setObjectName(QStringLiteral("ShowSchedulesForm"));
    setWindowTitle(QStringLiteral("Schedules"));
    setMinimumSize(MinimumSize);
    CheckforTimeDateChange.setObjectName(QStringLiteral("CheckforTimeDateChange"));
    CheckforTimeDateChange.setSingleShot(true); // every tick arms the next whole minute
    // A coarse timer may fire up to 5 % early, before the minute it was armed for.
    CheckforTimeDateChange.setTimerType(Qt::PreciseTimer);

    ShowSchedulesforThisDateDTPicker->setDisplayFormat(QStringLiteral("dddd,  d/MMM/yyyy"));
    ShowSchedulesforThisDateDTPicker->setCalendarPopup(true);
    ShowSchedulesforThisDateDTPicker->setMinimumWidth(220);
    UpDown1Down->setArrowType(Qt::DownArrow);
    UpDown1Up->setArrowType(Qt::UpArrow);
    QFont bold = NoteLabel->font();
    bold.setBold(true);
    NoteLabel->setFont(bold);
    NoteLabel->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0)"));

    FlexGrid->setModel(m_model);
    FlexGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FlexGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FlexGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FlexGrid->setColumnHidden(ScheduleDayModel::IdColumn, true);
    FlexGrid->verticalHeader()->hide();
    FlexGrid->verticalHeader()->setMinimumSectionSize(300 / 15);
    FlexGrid->verticalHeader()->setDefaultSectionSize(300 / 15 + 2);
    FlexGrid->setStyleSheet(QStringLiteral("QTableView { background-color: rgb(255, 255, 192); }"));
    FlexGrid->setWordWrap(false);
    for (int column : {ScheduleDayModel::DayColumn, ScheduleDayModel::DateColumn, ScheduleDayModel::TimeColumn})
        FlexGrid->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    FlexGrid->horizontalHeader()->setSectionResizeMode(ScheduleDayModel::DescriptionColumn,
                                                       QHeaderView::Stretch);

    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(Label1);
    dateRow->addWidget(ShowSchedulesforThisDateDTPicker);
    auto *arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(UpDown1Up);
    arrows->addWidget(UpDown1Down);
    dateRow->addLayout(arrows);
    dateRow->addSpacing(16);
    dateRow->addWidget(TodayButton);
    dateRow->addWidget(NoteLabel);
    dateRow->addStretch();

    auto *facts = new QGridLayout(ExtraInfoFrame);
    facts->addWidget(new QLabel(QStringLiteral("Sunrise"), ExtraInfoFrame), 0, 0);
    facts->addWidget(SunriseLabel, 0, 1);
    facts->addWidget(new QLabel(QStringLiteral("Sunset"), ExtraInfoFrame), 1, 0);
    facts->addWidget(SunSetLabel, 1, 1);
    facts->addWidget(new QLabel(QStringLiteral("Daylight Savings"), ExtraInfoFrame), 2, 0);
    facts->addWidget(DayLightSavingsLabel, 2, 1);
    facts->addWidget(DayLightSavingsTextBox, 2, 2);
    facts->addWidget(MemberofGroupLabel, 3, 0);
    facts->addWidget(MemberofGroupTextBox, 3, 1, 1, 2);
    facts->setColumnStretch(2, 1);
    auto *infoRow = new QHBoxLayout;
    infoRow->addWidget(ExtraInfoFrame, 1);
    infoRow->addWidget(buildLegend());

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {CreateNewScheduleButton, EditExistingScheduleButton, DeleteScheduleButton,
                           DisableEnableSchedulebutton})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(CancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(dateRow);
    layout->addWidget(FlexGrid, 1);
    layout->addLayout(infoRow);
    layout->addLayout(buttons);
    resize(MinimumSize.width(), 520);

    connect(ShowSchedulesforThisDateDTPicker, &QDateEdit::dateChanged, this,
            &ShowSchedulesForm::ShowSchedulesforThisDateDTPicker_Change);
    // The arrows and the Today button all go through setDate, so they take the same dateChanged
    // path as picking a date by hand.
    connect(UpDown1Down, &QToolButton::clicked, this, [this] {
        ShowSchedulesforThisDateDTPicker->setDate(ShowSchedulesforThisDateDTPicker->date().addDays(-1));
    });
    connect(UpDown1Up, &QToolButton::clicked, this, [this] {
        ShowSchedulesforThisDateDTPicker->setDate(ShowSchedulesforThisDateDTPicker->date().addDays(1));
    });
    connect(TodayButton, &QPushButton::clicked, this,
            [this] { ShowSchedulesforThisDateDTPicker->setDate(WallClock::now().date()); });
    connect(FlexGrid, &QTableView::clicked, this, &ShowSchedulesForm::FlexGrid_Click);
    connect(CreateNewScheduleButton, &QPushButton::clicked, this,
            &ShowSchedulesForm::CreateNewScheduleButton_Click);
    connect(EditExistingScheduleButton, &QPushButton::clicked, this,
            &ShowSchedulesForm::EditExistingScheduleButton_Click);
    connect(DeleteScheduleButton, &QPushButton::clicked, this,
            &ShowSchedulesForm::DeleteScheduleButton_Click);
    connect(DisableEnableSchedulebutton, &QPushButton::clicked, this,
            &ShowSchedulesForm::DisableEnableSchedulebutton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &ShowSchedulesForm::CancelButton_Click);
    connect(&CheckforTimeDateChange, &QTimer::timeout, this,
            &ShowSchedulesForm::CheckforTimeDateChange_Timer);

    // Opening: today, and the first minute refresh right after.
    QSignalBlocker blocker(ShowSchedulesforThisDateDTPicker);
    // With dateChanged blocked, setting today does not run the handler. The explicit call below
    // then runs it exactly once, whether or not the date actually changed.
    ShowSchedulesforThisDateDTPicker->setDate(WallClock::now().date());
    blocker.unblock();
    ShowSchedulesforThisDateDTPicker_Change();
    // The first tick comes after 100 ms. From then on, each tick re-arms itself for the next whole
    // minute.
    CheckforTimeDateChange.start(100);
}

ShowSchedulesForm::~ShowSchedulesForm() = default;

QWidget *ShowSchedulesForm::buildLegend()
{
    auto *legend = new QWidget(this);
    auto *grid = new QGridLayout(legend);
    // The swatches take their colours from ScheduleDayModel, so the legend matches the colours of
    // the grid's rows.
    const std::tuple<const char *, const char *, QColor, const char *> rows[] = {
        {"Shape1", "Label2", ScheduleDayModel::todayColour(), "= events for today"},
        {"Shape2", "Label3", ScheduleDayModel::futureColour(), "= events sometime in the future"},
        {"Shape3", "Label6", ScheduleDayModel::disabledColour(), "= temporarily disabled by user"},
        {"Shape4", "Label7", ScheduleDayModel::recentlyEditedColour(), "= was recently edited (<10min)"}};
    int row = 0;
    for (const auto &[shapeName, labelName, colour, caption] : rows) {
        auto *swatch = named(new QLabel(legend), shapeName);
        swatch->setFixedSize(24, 14);
        swatch->setStyleSheet(
            QStringLiteral("background-color: %1; border: 1px solid black").arg(colour.name()));
        grid->addWidget(swatch, row, 0);
        grid->addWidget(named(new QLabel(QLatin1String(caption), legend), labelName), row++, 1);
    }
    return legend;
}

void ShowSchedulesForm::RefreshGrid()
{
    // The model is loaded between the two rebuilds, so it reads occurrences computed from the
    // chosen date.
    const QDate chosen = ShowSchedulesforThisDateDTPicker->date();
    // A failed rebuild is the engine's own monitor line; the list shows what the workspace holds.
    m_runner.CalcNextDateTimeforThisSchedule(WallClock::of(chosen));
    // Painting is suspended while the model reloads, so the reload and the reselection appear as
    // one change.
    FlexGrid->setUpdatesEnabled(false);
    // Read before the reload and written back after it, so a minute refresh keeps the list where
    // the user left it.
    const int top = FlexGrid->verticalScrollBar()->value();
    // The selection stays on its rule across the refresh (the minute refresh may come between the
    // click on a row and a command); a rule no longer listed, or none, selects the last row.
    const int selected = selectedSchedule();
    // A failed load is reported to the monitor only. The refresh still goes on to set widths,
    // scroll and selection.
    if (!m_model->load(m_db, chosen, WallClock::now()))
        failed(QStringLiteral("The schedule list could not be read"), m_model->lastError());
    setColumnWidths();
    FlexGrid->verticalScrollBar()->setValue(top);
    // Example: with rule 7 selected and still listed, row is rowOf(7). With nothing selected (0)
    // or rule 7 gone (-1), row becomes rowCount() - 1. On an empty list that is -1, and no row is
    // selected.
    int row = selected != 0 ? m_model->rowOf(selected) : -1;
    if (row < 0)
        row = m_model->rowCount() - 1;
    if (row >= 0) {
        FlexGrid->setCurrentIndex(m_model->index(row, ScheduleDayModel::DayColumn));
        FlexGrid->selectRow(row);
    }
    FlexGrid->setUpdatesEnabled(true);
    // Every refresh, the minute tick included, puts the toggle back to its neutral caption, so
    // enabling or disabling needs a fresh click on a row first.
    setNeutralButton();
    // The workspace ends every refresh computed from the present moment.
    m_runner.CalcNextDateTimeforThisSchedule(WallClock::now());
}

void ShowSchedulesForm::ShowSchedulesforThisDateDTPicker_Change()
{
    const QDate d = ShowSchedulesforThisDateDTPicker->date();
    // The facts are computed once for the date, from the runner's sun and daylight data and the
    // groups ScheduleGroups finds for that date.
    const ScheduleDayFacts facts =
        ScheduleDayFacts::of(d, m_runner.sun(), m_runner.daylight(), ScheduleGroups(m_db).groupsOfDate(d));
    MemberofGroupTextBox->setText(facts.groups);
    MemberofGroupTextBox->setVisible(!facts.groups.isEmpty());
    MemberofGroupLabel->setVisible(!facts.groups.isEmpty());
    RefreshGrid();
    // The Today button and the red note appear only while the chosen date differs from the clock's
    // date.
    const bool notToday = d != WallClock::now().date();
    TodayButton->setVisible(notToday);
    NoteLabel->setVisible(notToday);
    SunriseLabel->setText(facts.sunrise);
    SunSetLabel->setText(facts.sunset);
    DayLightSavingsLabel->setText(facts.daylightSaving);
    DayLightSavingsTextBox->setText(facts.nextChange);
    DayLightSavingsTextBox->setCursorPosition(0);
}

int ShowSchedulesForm::selectedSchedule() const
{
    const QModelIndexList rows = FlexGrid->selectionModel()->selectedRows();
    // Single selection mode leaves at most one selected row; its id comes from the model.
    return rows.isEmpty() ? 0 : m_model->schedulerId(rows.first().row());
}

void ShowSchedulesForm::setNeutralButton()
{
    DisableEnableSchedulebutton->setText(NeutralCaption);
    paint(DisableEnableSchedulebutton, QColor());
}

void ShowSchedulesForm::setColumnWidths()
{
    // Day, date and time take what their texts need and the macro its share; the description takes
    // whatever they leave (the header stretches it), so no strip stays empty beside it.
    const int width = FlexGrid->viewport()->width() - 400 / 15;
    FlexGrid->setColumnWidth(ScheduleDayModel::MacroColumn, qRound(width * MacroShare));
}

void ShowSchedulesForm::CreateNewScheduleButton_Click()
{
    m_editor.openForNewRule();
    // The list is refreshed once the editor call returns, whatever the editor did.
    RefreshGrid();
}

void ShowSchedulesForm::EditExistingScheduleButton_Click()
{
    // Nothing selected, or a rule that is gone: the editor opens as for a new rule.
    m_editor.openForRule(selectedSchedule());
    RefreshGrid();
}

void ShowSchedulesForm::DeleteScheduleButton_Click()
{
    // With no row selected, id is 0: the question carries no rule details, and a Yes deletes
    // nothing.
    const int id = selectedSchedule();
    // The question names the rule it will delete.
    QString question =
        QStringLiteral("Are you sure that you wish to delete the Schedule that you have highlighted?");
    // rowOf gives -1 for an id that is not listed, 0 included, and the question then stays
    // generic.
    if (const int row = m_model->rowOf(id); row >= 0) {
        const auto text = [this, row](int column) { return m_model->index(row, column).data().toString(); };
        question += QStringLiteral("\n\n%1\nMacro: %2")
                        .arg(text(ScheduleDayModel::DescriptionColumn), text(ScheduleDayModel::MacroColumn));
    }
    // No is the default button, so pressing Enter keeps the rule.
    const auto answer = MessageBox::ask(QStringLiteral("Delete Scheduled Event?"), QMessageBox::Question, question,
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No, this);
    if (answer != QMessageBox::Yes)
        return;
    ScheduleRuleTable table(m_db);
    // A failed removal is shown to the user and also sent to the monitor. The list is refreshed
    // either way.
    if (id != 0 && !table.remove(id)) {
        MessageBox::critical(QStringLiteral("The schedule could not be deleted: %1").arg(table.lastError()),
                             this);
        failed(QStringLiteral("Schedule %1 could not be deleted").arg(id), table.lastError());
    }
    RefreshGrid();
}

void ShowSchedulesForm::DisableEnableSchedulebutton_Click()
{
    if (DisableEnableSchedulebutton->text() == NeutralCaption)
        return;
    const int id = selectedSchedule();
    ScheduleRuleTable table(m_db);
    // A rule that no longer loads, such as one deleted meanwhile, is skipped without a message.
    // Only a failed toggle of a loaded rule is reported.
    if (table.load(id) && !table.toggleDisabled(id)) {
        MessageBox::critical(QStringLiteral("The schedule could not be changed: %1").arg(table.lastError()),
                             this);
        failed(QStringLiteral("Schedule %1 could not be enabled or disabled").arg(id), table.lastError());
    }
    RefreshGrid();
}

void ShowSchedulesForm::FlexGrid_Click()
{
    // The rule is read fresh from the table rather than from the grid, so the caption follows its
    // stored Disabled flag.
    const auto loaded = ScheduleRuleTable(m_db).load(selectedSchedule());
    if (!loaded)
        return;
    // The caption names what a click will do: a disabled rule offers Enable and an enabled one
    // offers Disable, each on its own background colour.
    if (loaded->rule.Disabled) {
        DisableEnableSchedulebutton->setText(EnableCaption);
        paint(DisableEnableSchedulebutton, QColor(192, 255, 192));
    } else {
        DisableEnableSchedulebutton->setText(DisableCaption);
        paint(DisableEnableSchedulebutton, QColor(255, 192, 192));
    }
}

void ShowSchedulesForm::CancelButton_Click()
{
    close();
}

void ShowSchedulesForm::CheckforTimeDateChange_Timer()
{
    RefreshGrid();
    // Re-armed after the refresh, from a fresh clock reading, so the time spent refreshing does
    // not push the next tick past the minute.
    CheckforTimeDateChange.start(msToNextMinute(WallClock::now()));
}

int ShowSchedulesForm::msToNextMinute(const QDateTime &reading)
{
    // From the clock's milliseconds, not its whole seconds: the tick lands on the minute itself.
    const QTime time = reading.time();
    // Example: at 12:34:56.250 this gives 60000 - 56250 = 3750 ms. At exactly a whole minute it
    // gives 60000, and at 59.999 s it gives 1.
    return 60000 - (time.second() * 1000 + time.msec());
}

void ShowSchedulesForm::failed(const QString &what, const QString &reason)
{
    // The origin is always "ERROR ***"; the comment joins what failed and why with a colon.
    emit monitorLine(QStringLiteral("ERROR ***"), what + QStringLiteral(": ") + reason);
}

void ShowSchedulesForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    CancelButton->setFocus();
    // The viewport has its laid-out width once the window is shown, so the macro column is sized
    // again here.
    setColumnWidths();
}

void ShowSchedulesForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Each resize recomputes the macro column from the new viewport width.
    setColumnWidths();
}

void ShowSchedulesForm::mousePressEvent(QMouseEvent *event)
{
    // A click on the window's background selects no rule.
    FlexGrid->clearSelection();
    // With no selection, selectedSchedule returns 0: Edit opens the editor as for a new rule, and
    // Delete removes nothing.
    FlexGrid->setCurrentIndex(QModelIndex());
    QWidget::mousePressEvent(event);
}
