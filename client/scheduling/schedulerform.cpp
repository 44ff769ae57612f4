/*
 * A window that creates or edits one schedule rule: the time it starts, its start date, the macro
 * it runs and an optional recurrence pattern. The constructor builds four group boxes, connects
 * the radio buttons to handlers that show, hide or grey the controls of the chosen line, and fills
 * defaults taken from today's wall clock through resetForm. openForRule loads a stored rule
 * through ScheduleRuleTable into the controls, and openForNewRule clears the identifier.
 * SaveButton_Click turns the controls back into a ScheduleRule with ruleFromControls, saves it,
 * and emits saved with the new identifier or reports the error. The hidden Scheduler_IDLabel
 * carries the identifier of the edited rule from load to save. The weekday, month and ordinal
 * combos hold the ScheduleNames words, so stored text compares exactly.
 */
#include "schedulerform.h"

#include "clock.h"
#include "messagebox.h"
#include "schedulegroupcombos.h"
#include "schedulegroups.h"
#include "schedulegroupsform.h"
#include "schedulenames.h"
#include "scheduleruletable.h"
#include "wallclock.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// First entry of MacroCombo, with data 0. Choosing it opens the new-macro editor instead of naming
// a macro, and ruleFromControls refuses any index below 1.
const QString CreateNewMacro = QStringLiteral("<create a new macro>");
// Background of a switched-off box, and the disabled text colour that switchBox gives it.
const QColor SwitchedOff(192, 192, 192);
const QColor SwitchedOffText(64, 64, 64);

// Sets the object name and hands the same widget back, so a widget can be created, named and
// stored in one expression.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QComboBox *choiceBox(QWidget *parent, const char *name)
{
    // The operator may type a text of their own; the save takes it as it is.
    auto *combo = named(new QComboBox(parent), name);
    combo->setEditable(true);
    // Typed text is never added as a new entry; the list keeps only what fill puts in it.
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QComboBox *listBox(QWidget *parent, const char *name)
{
    // Not editable: only a listed entry, or none, can be chosen.
    return named(new QComboBox(parent), name);
}

QLineEdit *numberBox(QWidget *parent, const char *name)
{
    auto *box = named(new QLineEdit(parent), name);
    box->setMaximumWidth(48);
    return box;
}

QLabel *text(const QString &caption, QWidget *parent)
{
    return new QLabel(caption, parent);
}

// A box that is switched off turns light grey; a switched-on one takes the window's colour. The
// value of a switched-off box stays readable: the style's greyed text would vanish on the grey.
void switchBox(QWidget *box, bool on)
{
    box->setEnabled(on);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, on ? QPalette().color(QPalette::Base) : SwitchedOff);
    // The disabled text colours are set on every call, on or off; they only take effect while the
    // box is disabled.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, SwitchedOffText);
    box->setPalette(palette);
}

void fill(QComboBox *combo, const QStringList &entries)
{
    // clear empties the list and makes no entry current, then addItems makes entry 0 current. Both
    // changes reach any currentIndexChanged handler, such as the yearly ones in the constructor.
    combo->clear();
    combo->addItems(entries);
}

QStringList names(QString (*name)(int), int count)
{
    QStringList list;
    // Calls name(1) up to name(count) in order, so list entry i holds number i+1. For example,
    // names(&monthName, 12) puts January at index 0, and month() - 1 selects the current month.
    for (int i = 1; i <= count; ++i)
        list << name(i);
    return list;
}

// The entry whose text equals the stored text; a list without one keeps its choice.
void chooseText(QComboBox *combo, const QString &value)
{
    // Exact and case-sensitive, matching how ScheduleNames words are stored; a typed variant such
    // as "monday" finds nothing and the previous choice stays.
    const int index = combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

// The whole number in a box, or the operator is told which box needs one.
std::optional<int> wholeNumber(const QLineEdit *box, const QString &what, QString *problem)
{
    bool ok = false;
    // Spaces around the digits are trimmed away, so " 5 " gives 5, while "" or "5a" make toInt
    // fail and produce the message. A leading minus sign still parses, which interval and
    // dayOfMonth then check.
    const int n = box->text().trimmed().toInt(&ok);
    if (!ok) {
        *problem = QStringLiteral("Please enter a whole number for %1.").arg(what);
        return std::nullopt;
    }
    return n;
}

// An interval of 1 or more: a rule every 0 (or -3) days, weeks or months would never occur.
std::optional<int> interval(const QLineEdit *box, const QString &what, QString *problem)
{
    const auto n = wholeNumber(box, what, problem);
    // An empty n means wholeNumber already wrote its message, which is passed on unchanged.
    if (n && *n < 1) {
        *problem = QStringLiteral("Please enter a number of 1 or more for %1.").arg(what);
        return std::nullopt;
    }
    return n;
}

std::optional<int> dayOfMonth(const QLineEdit *box, QString *problem)
{
    const auto n = wholeNumber(box, QStringLiteral("the day of the month"), problem);
    // The range is 1 to 31 for every month; for example, 31 passes here even though the chosen
    // month may be shorter.
    if (n && (*n < 1 || *n > 31)) {
        *problem = QStringLiteral("Please enter a day from 1 to 31 for the day of the month.");
        return std::nullopt;
    }
    return n;
}

} // namespace

SchedulerForm::SchedulerForm(const QSqlDatabase &db, QWidget *parent) : QWidget(parent, Qt::Window), m_db(db)
{
    setObjectName(QStringLiteral("SchedulerForm"));
    setWindowTitle(QStringLiteral("Scheduler"));
    Scheduler_IDLabel = named(new QLabel(this), "Scheduler_IDLabel");
    Scheduler_IDLabel->hide();

    SaveButton = named(new QPushButton(QStringLiteral("Ok"), this), "SaveButton");
    CancelButton = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SaveButton);
    buttons->addWidget(CancelButton);

    auto *layout = new QVBoxLayout(this);
    // With a fixed size constraint the window takes its size hint, so it shrinks and grows as the
    // recurrence frame and the time controls are hidden or shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(buildStartTime());
    layout->addWidget(buildStartDate());
    layout->addWidget(buildMacro());
    layout->addWidget(buildRecurrence());
    layout->addLayout(buttons);

    // The connects must follow the build calls, because those calls set the widget pointers used
    // here; EditButton and EditGroupsButton exist only after buildRecurrence.
    connect(SaveButton, &QPushButton::clicked, this, &SchedulerForm::SaveButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &SchedulerForm::CancelButton_Click);
    connect(EditButton, &QPushButton::clicked, this, &SchedulerForm::EditButton_Click);
    connect(EditGroupsButton, &QPushButton::clicked, this, &SchedulerForm::EditGroupsButton_Click);
    connect(ScheduleRecursCheckBox, &QCheckBox::clicked, this, &SchedulerForm::ScheduleRecursCheckBox_Click);
    // activated comes only from the operator's choice, not from setCurrentIndex in code, so
    // filling or loading MacroCombo never opens the macro editor.
    connect(MacroCombo, &QComboBox::activated, this, &SchedulerForm::MacroCombo_Click);
    for (QRadioButton *option : {SpecificTimeOption, SunRiseSunSetOption})
        connect(option, &QRadioButton::toggled, this, &SchedulerForm::showTimeOption);
    for (QRadioButton *option : {DailyOption, WeeklyOption, MonthlyOption, YearlyOption, GroupOption})
        connect(option, &QRadioButton::toggled, this, &SchedulerForm::showRecurrenceOption);
    for (QRadioButton *option : {D1_Option, D2_EveryWeekDayOption, D3_EveryWeekEndDayOption, M1_Option,
                                 M2_Option, Y1_Option, Y2_Option})
        connect(option, &QRadioButton::toggled, this, &SchedulerForm::applyLineOptions);
    // Choosing a month of the first yearly line, or an ordinal of the second, chooses that line.
    connect(Y1_OfEveryNameofMonthCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 comes when fill clears the combo; it must not choose the line.
        if (index >= 0)
            Y1_Option->setChecked(true);
    });
    connect(Y2_TheFirstSecondThirdFourthLastCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            Y2_Option->setChecked(true);
    });

    // Defaults are filled only after every connection exists, so toggles made while filling
    // already update the frames and boxes.
    resetForm();
}

SchedulerForm::~SchedulerForm() = default;

ScheduleGroupsForm *SchedulerForm::groupsForm() const
{
    // Null until showGroupsForm first creates the groups window.
    return m_groupsForm;
}

QWidget *SchedulerForm::buildStartTime()
{
    auto *frame = new QGroupBox(QStringLiteral("Start Time"), this);
    SpecificTimeOption =
        named(new QRadioButton(QStringLiteral("Specific Time"), frame), "SpecificTimeOption");
    SpecificTimeDTPicker = named(new QTimeEdit(frame), "SpecificTimeDTPicker");
    SpecificTimeDTPicker->setDisplayFormat(QStringLiteral("HH:mm"));
    SunRiseSunSetOption =
        named(new QRadioButton(QStringLiteral("Sunrise/Sunset"), frame), "SunRiseSunSetOption");
    // A time of day holds the offset from sunrise or sunset; ruleFromControls stores it as Hours.
    HoursBeforeAfterDTPicker = named(new QTimeEdit(frame), "HoursBeforeAfterDTPicker");
    HoursBeforeAfterDTPicker->setDisplayFormat(QStringLiteral("HH:mm"));
    BeforeAfterCombo = choiceBox(frame, "BeforeAfterCombo");
    SunriseSunsetCombo = choiceBox(frame, "SunriseSunsetCombo");
    // Makes the two start-time options exclusive of each other, apart from the other radio buttons
    // in the window.
    auto *group = new QButtonGroup(frame);
    group->addButton(SpecificTimeOption);
    group->addButton(SunRiseSunSetOption);

    auto *grid = new QGridLayout(frame);
    grid->addWidget(SpecificTimeOption, 0, 0);
    grid->addWidget(SpecificTimeDTPicker, 0, 1);
    grid->addWidget(SunRiseSunSetOption, 1, 0);
    grid->addWidget(HoursBeforeAfterDTPicker, 1, 1);
    grid->addWidget(BeforeAfterCombo, 1, 2);
    grid->addWidget(SunriseSunsetCombo, 1, 3);
    grid->setColumnStretch(4, 1);
    return frame;
}

QWidget *SchedulerForm::buildStartDate()
{
    auto *frame = new QGroupBox(QStringLiteral("Start Date"), this);
    StartDateDTPicker = named(new QDateEdit(frame), "StartDateDTPicker");
    StartDateDTPicker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    StartDateDTPicker->setCalendarPopup(true);
    ScheduleRecursCheckBox =
        named(new QCheckBox(QStringLiteral("This Schedule Recurs"), frame), "ScheduleRecursCheckBox");
    auto *row = new QHBoxLayout(frame);
    row->addWidget(StartDateDTPicker);
    row->addSpacing(24);
    row->addWidget(ScheduleRecursCheckBox);
    row->addStretch();
    return frame;
}

QWidget *SchedulerForm::buildMacro()
{
    auto *frame = new QGroupBox(QStringLiteral("Macro to Run"), this);
    MacroCombo = listBox(frame, "MacroCombo");
    MacroCombo->setMinimumWidth(320);
    auto *row = new QHBoxLayout(frame);
    row->addWidget(MacroCombo);
    row->addStretch();
    return frame;
}

QWidget *SchedulerForm::buildRecurrence()
{
    RecurrenceFrame = named(new QGroupBox(QStringLiteral("Recurrence pattern"), this), "RecurrenceFrame");
    DailyOption = named(new QRadioButton(QStringLiteral("Daily"), RecurrenceFrame), "DailyOption");
    WeeklyOption = named(new QRadioButton(QStringLiteral("Weekly"), RecurrenceFrame), "WeeklyOption");
    MonthlyOption = named(new QRadioButton(QStringLiteral("Monthly"), RecurrenceFrame), "MonthlyOption");
    YearlyOption = named(new QRadioButton(QStringLiteral("Yearly"), RecurrenceFrame), "YearlyOption");
    GroupOption = named(new QRadioButton(QStringLiteral("Group"), RecurrenceFrame), "GroupOption");
    auto *kinds = new QButtonGroup(RecurrenceFrame);
    auto *options = new QVBoxLayout;
    // The order here matches the order of PatternFrames pages and the options list in
    // showRecurrenceOption: option i shows page i.
    for (QRadioButton *option : {DailyOption, WeeklyOption, MonthlyOption, YearlyOption, GroupOption}) {
        kinds->addButton(option);
        options->addWidget(option);
    }
    options->addStretch();

    PatternFrames = named(new QStackedWidget(RecurrenceFrame), "PatternFrames");
    // Pages go in as daily 0, weekly 1, monthly 2, yearly 3, group 4, which is the index
    // showRecurrenceOption sets.
    PatternFrames->addWidget(buildDailyFrame());
    PatternFrames->addWidget(buildWeeklyFrame());
    PatternFrames->addWidget(buildMonthlyFrame());
    PatternFrames->addWidget(buildYearlyFrame());
    PatternFrames->addWidget(buildGroupFrame());

    Exceptionlabel = named(text(QStringLiteral("Except on these days"), RecurrenceFrame), "Exceptionlabel");
    ExceptionsListCombo = listBox(RecurrenceFrame, "ExceptionsListCombo");
    ExceptionsListCombo->setMinimumWidth(220);
    EditButton = named(new QPushButton(QStringLiteral("Edit"), RecurrenceFrame), "EditButton");
    auto *exceptions = new QHBoxLayout;
    exceptions->addWidget(Exceptionlabel);
    exceptions->addWidget(ExceptionsListCombo);
    exceptions->addWidget(EditButton);
    exceptions->addStretch();

    auto *grid = new QGridLayout(RecurrenceFrame);
    grid->addLayout(options, 0, 0);
    grid->addWidget(PatternFrames, 0, 1);
    grid->addLayout(exceptions, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    return RecurrenceFrame;
}

QWidget *SchedulerForm::buildDailyFrame()
{
    DailyFrame = named(new QGroupBox(QStringLiteral("Daily"), this), "DailyFrame");
    D1_Option = named(new QRadioButton(QStringLiteral("Every"), DailyFrame), "D1_Option");
    D1_EveryXDaysTextbox = numberBox(DailyFrame, "D1_EveryXDaysTextbox");
    D2_EveryWeekDayOption = named(new QRadioButton(QStringLiteral("Every WeekDay (Mon-Fri)"), DailyFrame),
                                  "D2_EveryWeekDayOption");
    D3_EveryWeekEndDayOption =
        named(new QRadioButton(QStringLiteral("Every Weekend Day (Sat-Sun)"), DailyFrame),
              "D3_EveryWeekEndDayOption");
    // Makes the three daily lines exclusive; the weekly and other frames keep their own groups.
    auto *lines = new QButtonGroup(DailyFrame);
    auto *grid = new QGridLayout(DailyFrame);
    auto *first = new QHBoxLayout;
    first->addWidget(D1_Option);
    first->addWidget(D1_EveryXDaysTextbox);
    first->addWidget(text(QStringLiteral("day(s)"), DailyFrame));
    first->addStretch();
    grid->addLayout(first, 0, 0);
    grid->addWidget(D2_EveryWeekDayOption, 1, 0);
    grid->addWidget(D3_EveryWeekEndDayOption, 2, 0);
    grid->setRowStretch(3, 1);
    for (QRadioButton *line : {D1_Option, D2_EveryWeekDayOption, D3_EveryWeekEndDayOption})
        lines->addButton(line);
    return DailyFrame;
}

QWidget *SchedulerForm::buildWeeklyFrame()
{
    WeeklyFrame = named(new QGroupBox(QStringLiteral("Weekly"), this), "WeeklyFrame");
    W1_EveryXWeeksTextBox = numberBox(WeeklyFrame, "W1_EveryXWeeksTextBox");
    auto *grid = new QGridLayout(WeeklyFrame);
    auto *first = new QHBoxLayout;
    first->addWidget(text(QStringLiteral("Recur every"), WeeklyFrame));
    first->addWidget(W1_EveryXWeeksTextBox);
    first->addWidget(text(QStringLiteral("week(s) on:"), WeeklyFrame));
    first->addStretch();
    grid->addLayout(first, 0, 0, 1, 4);
    // The object names of the seven boxes, Monday first, in the same order as weekdayName(day +
    // 1).
    static const char *const boxNames[] = {
        "W1_MondayCheckBox", "W1_TuesdayCheckBox",  "W1_WednesdayCheckBox", "W1_ThursdayCheckBox",
        "W1_FridayCheckBox", "W1_SaturdayCheckBox", "W1_SundayCheckBox"};
    for (int day = 0; day < 7; ++day) {
        W1_DayCheckBoxes[day] =
            named(new QCheckBox(ScheduleNames::weekdayName(day + 1), WeeklyFrame), boxNames[day]);
        // Seven boxes in rows of four: days 0-3 go to row 1 and days 4-6 to row 2. For example,
        // day 5 (Saturday) lands at row 2, column 1.
        grid->addWidget(W1_DayCheckBoxes[day], 1 + day / 4, day % 4);
    }
    grid->setRowStretch(3, 1);
    return WeeklyFrame;
}

QWidget *SchedulerForm::buildMonthlyFrame()
{
    MonthlyFrame = named(new QGroupBox(QStringLiteral("Monthly"), this), "MonthlyFrame");
    M1_Option = named(new QRadioButton(QStringLiteral("Day"), MonthlyFrame), "M1_Option");
    M1_EveryWhatDayTextBox = numberBox(MonthlyFrame, "M1_EveryWhatDayTextBox");
    M1_OfEveryXMonthsTextBox = numberBox(MonthlyFrame, "M1_OfEveryXMonthsTextBox");
    M2_Option = named(new QRadioButton(QStringLiteral("The"), MonthlyFrame), "M2_Option");
    M2_TheWhatDayCombo = choiceBox(MonthlyFrame, "M2_TheWhatDayCombo");
    M2_OfEveryWhatDayCombo = choiceBox(MonthlyFrame, "M2_OfEveryWhatDayCombo");
    M2_OfEveryXmonthsTextBox = numberBox(MonthlyFrame, "M2_OfEveryXmonthsTextBox");
    auto *lines = new QButtonGroup(MonthlyFrame);
    lines->addButton(M1_Option);
    lines->addButton(M2_Option);

    auto *first = new QHBoxLayout;
    first->addWidget(M1_Option);
    first->addWidget(M1_EveryWhatDayTextBox);
    first->addWidget(text(QStringLiteral("of every"), MonthlyFrame));
    first->addWidget(M1_OfEveryXMonthsTextBox);
    first->addWidget(text(QStringLiteral("month(s)"), MonthlyFrame));
    first->addStretch();
    auto *second = new QHBoxLayout;
    second->addWidget(M2_Option);
    second->addWidget(M2_TheWhatDayCombo);
    second->addWidget(M2_OfEveryWhatDayCombo);
    second->addWidget(text(QStringLiteral("of every"), MonthlyFrame));
    second->addWidget(M2_OfEveryXmonthsTextBox);
    second->addWidget(text(QStringLiteral("month(s)"), MonthlyFrame));
    second->addStretch();
    auto *column = new QVBoxLayout(MonthlyFrame);
    column->addLayout(first);
    column->addLayout(second);
    column->addStretch();
    return MonthlyFrame;
}

QWidget *SchedulerForm::buildYearlyFrame()
{
    YearlyFrame = named(new QGroupBox(QStringLiteral("Yearly"), this), "YearlyFrame");
    Y1_Option = named(new QRadioButton(QStringLiteral("Every"), YearlyFrame), "Y1_Option");
    Y1_OfEveryNameofMonthCombo = choiceBox(YearlyFrame, "Y1_OfEveryNameofMonthCombo");
    Y1_EveryWhatDayTextBox = numberBox(YearlyFrame, "Y1_EveryWhatDayTextBox");
    Y2_Option = named(new QRadioButton(QStringLiteral("The"), YearlyFrame), "Y2_Option");
    Y2_TheFirstSecondThirdFourthLastCombo = choiceBox(YearlyFrame, "Y2_TheFirstSecondThirdFourthLastCombo");
    Y2_DayofWeekCombo = choiceBox(YearlyFrame, "Y2_DayofWeekCombo");
    Y2_OfEveryNameofMonthCombo = choiceBox(YearlyFrame, "Y2_OfEveryNameofMonthCombo");
    auto *lines = new QButtonGroup(YearlyFrame);
    lines->addButton(Y1_Option);
    lines->addButton(Y2_Option);

    auto *first = new QHBoxLayout;
    first->addWidget(Y1_Option);
    first->addWidget(Y1_OfEveryNameofMonthCombo);
    first->addWidget(Y1_EveryWhatDayTextBox);
    first->addStretch();
    auto *second = new QHBoxLayout;
    second->addWidget(Y2_Option);
    second->addWidget(Y2_TheFirstSecondThirdFourthLastCombo);
    second->addWidget(Y2_DayofWeekCombo);
    second->addWidget(text(QStringLiteral("of"), YearlyFrame));
    second->addWidget(Y2_OfEveryNameofMonthCombo);
    second->addStretch();
    auto *column = new QVBoxLayout(YearlyFrame);
    column->addLayout(first);
    column->addLayout(second);
    column->addStretch();
    return YearlyFrame;
}

QWidget *SchedulerForm::buildGroupFrame()
{
    GroupFrame = named(new QGroupBox(QStringLiteral("Group of Dates"), this), "GroupFrame");
    // Item data holds the group identifiers that ruleFromControls stores as Group_ID;
    // RefreshExceptionsList fills the list.
    GroupdatesCombo = listBox(GroupFrame, "GroupdatesCombo");
    GroupdatesCombo->setMinimumWidth(220);
    EditGroupsButton = named(new QPushButton(QStringLiteral("Edit"), GroupFrame), "EditGroupsButton");
    auto *row = new QHBoxLayout;
    row->addWidget(GroupdatesCombo);
    row->addWidget(EditGroupsButton);
    row->addStretch();
    auto *column = new QVBoxLayout(GroupFrame);
    column->addLayout(row);
    column->addStretch();
    return GroupFrame;
}

void SchedulerForm::setNewMacroEditor(NewMacroEditor editor)
{
    // The combo is refilled so that the enabled state of the create entry follows the new editor.
    m_newMacroEditor = std::move(editor);
    fillMacroCombo();
}

void SchedulerForm::fillMacroCombo()
{
    MacroCombo->clear();
    // Data 0 marks the create entry; macros from the table follow from index 1 with their Macro_ID
    // as data.
    MacroCombo->addItem(CreateNewMacro, 0);
    // Shown disabled until a macro editor is there to create one.
    if (auto *model = qobject_cast<QStandardItemModel *>(MacroCombo->model()))
        model->item(0)->setEnabled(bool(m_newMacroEditor));
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // Rows are sorted by macro name; a failed query leaves only the create entry.
    if (query.exec(QStringLiteral("SELECT Macro, Macro_ID FROM Macros ORDER BY Macro"))) {
        while (query.next())
            MacroCombo->addItem(query.value(0).toString(), query.value(1).toInt());
    }
    // Index -1 chooses no macro until the operator picks one or loadRule finds the stored one.
    MacroCombo->setCurrentIndex(-1);
}

void SchedulerForm::LoadDefaultsforControls()
{
    const QDateTime now = WallClock::now();
    const QDate today = now.date();
    // The picker shows today's time without seconds as the default specific time.
    SpecificTimeDTPicker->setTime(WallClock::minutesOnly(now.time()));
    fill(BeforeAfterCombo, {QStringLiteral("Before"), QStringLiteral("After")});
    BeforeAfterCombo->setCurrentIndex(0);
    fill(SunriseSunsetCombo, {QStringLiteral("Sunrise"), QStringLiteral("Sunset")});
    SunriseSunsetCombo->setCurrentIndex(0);
    StartDateDTPicker->setDate(today);
    ScheduleRecursCheckBox->setChecked(false);

    DailyOption->setChecked(true);
    D1_EveryXDaysTextbox->setText(QStringLiteral("1"));
    D1_Option->setChecked(true);

    W1_EveryXWeeksTextBox->setText(QStringLiteral("1"));
    for (QCheckBox *day : W1_DayCheckBoxes)
        day->setChecked(false);

    // Which week of the month today lies in: days 1-7 the first, 29-31 the last.
    const int week = (today.day() - 1) / 7;
    M1_Option->setChecked(true);
    M1_EveryWhatDayTextBox->setText(QString::number(today.day()));
    M1_OfEveryXMonthsTextBox->setText(QStringLiteral("1"));
    M2_OfEveryXmonthsTextBox->setText(QStringLiteral("1"));
    fill(M2_TheWhatDayCombo, names(&ScheduleNames::ordinalName, 5));
    // week runs 0 to 4 and indexes the five ordinal names. For example, on the 15th, (15 - 1) / 7
    // = 2 selects the third entry, and on the 30th it gives 4, "Last".
    M2_TheWhatDayCombo->setCurrentIndex(week);
    fill(M2_OfEveryWhatDayCombo, names(&ScheduleNames::weekdayName, 7));
    // dayOfWeek runs from 1 for Monday to 7 for Sunday; minus one gives the index in the weekday
    // list that names() built.
    M2_OfEveryWhatDayCombo->setCurrentIndex(today.dayOfWeek() - 1);

    // The fills and index changes below fire the yearly combo handlers, which check the first line
    // and then the second; the explicit check at the end fixes the result.
    Y1_Option->setChecked(true);
    Y1_EveryWhatDayTextBox->setText(QString::number(today.day()));
    fill(Y1_OfEveryNameofMonthCombo, names(&ScheduleNames::monthName, 12));
    Y1_OfEveryNameofMonthCombo->setCurrentIndex(today.month() - 1);
    fill(Y2_TheFirstSecondThirdFourthLastCombo, names(&ScheduleNames::ordinalName, 5));
    Y2_TheFirstSecondThirdFourthLastCombo->setCurrentIndex(week);
    fill(Y2_DayofWeekCombo, names(&ScheduleNames::weekdayName, 7));
    Y2_DayofWeekCombo->setCurrentIndex(today.dayOfWeek() - 1);
    fill(Y2_OfEveryNameofMonthCombo, names(&ScheduleNames::monthName, 12));
    Y2_OfEveryNameofMonthCombo->setCurrentIndex(today.month() - 1);
    // Choosing the ordinal chooses the second yearly line.
    Y2_Option->setChecked(true);

    // The visibility updates run by hand, because setChecked on a button that is already checked
    // emits no toggled signal, and clicked only comes from the operator.
    fillMacroCombo();
    applyLineOptions();
    showRecurrenceOption();
    ScheduleRecursCheckBox_Click();
}

void SchedulerForm::RefreshExceptionsList()
{
    // A ScheduleGroups on the same database is built for this call only.
    ScheduleGroupCombos::RefreshExceptionsList(ExceptionsListCombo, GroupdatesCombo, ScheduleGroups(m_db));
}

void SchedulerForm::resetForm()
{
    LoadDefaultsforControls();
    // Set after the defaults, which leave the start-time option untouched; showTimeOption below
    // runs by hand for the case where the option was already checked and nothing toggled.
    SpecificTimeOption->setChecked(true);
    HoursBeforeAfterDTPicker->setTime(QTime(0, 0));
    Scheduler_IDLabel->clear();
    RefreshExceptionsList();
    showTimeOption();
    ScheduleRecursCheckBox_Click();
}

void SchedulerForm::openForNewRule()
{
    // A window that is already open keeps what the operator typed; only the identifier is cleared,
    // so the save carries Scheduler_ID 0, the toInt of empty text.
    if (!isVisible())
        resetForm();
    Scheduler_IDLabel->clear();
    RefreshExceptionsList();
    show();
    raise();
    activateWindow();
}

void SchedulerForm::openForRule(int schedulerId)
{
    // Resetting first gives every control the rule does not set its default for today. When the
    // load fails, the reset window opens with an empty identifier.
    resetForm();
    ScheduleRuleTable table(m_db);
    if (const auto loaded = table.load(schedulerId)) {
        Scheduler_IDLabel->setText(QString::number(schedulerId));
        loadRule(loaded->rule, loaded->Macro);
    }
    show();
    raise();
    activateWindow();
}

void SchedulerForm::loadRule(const ScheduleRule &rule, const QString &macro)
{
    // isSunRelative picks the line: either the specific time, or the offset with before/after and
    // sunrise/sunset.
    if (!rule.isSunRelative()) {
        SpecificTimeOption->setChecked(true);
        SpecificTimeDTPicker->setTime(rule.StartTime);
    } else {
        SunRiseSunSetOption->setChecked(true);
        // An invalid Hours is shown as 00:00.
        HoursBeforeAfterDTPicker->setTime(rule.Hours.isValid() ? rule.Hours : QTime(0, 0));
        // Index 0 is "Before" and index 1 "After", and for the other combo index 1 is "Sunset", in
        // the order LoadDefaultsforControls filled them.
        BeforeAfterCombo->setCurrentIndex(rule.Before ? 0 : 1);
        SunriseSunsetCombo->setCurrentIndex(rule.Sunset ? 1 : 0);
    }
    StartDateDTPicker->setDate(rule.StartDate.date());
    const bool recurs =
        rule.RecurringDaily || rule.RecurringWeekly || rule.RecurringMonthly || rule.RecurringYearly;
    // A rule on a group of dates also shows the recurrence frame, because the group option sits
    // inside it.
    if (recurs || rule.GroupDate)
        ScheduleRecursCheckBox->setChecked(true);

    // Starts at 1 to skip the create entry and compares names as text; the first match wins, and
    // no match leaves no macro chosen, which the save then refuses.
    for (int i = 1; i < MacroCombo->count(); ++i) {
        if (MacroCombo->itemText(i) == macro) {
            MacroCombo->setCurrentIndex(i);
            break;
        }
    }

    if (rule.RecurringDaily) {
        DailyOption->setChecked(true);
        // A stored interval below 1 is shown as it is, for the user to mend.
        if (rule.D1_EveryXDays != 0 || (!rule.D2_EveryWeekDay && !rule.D3_EveryWeekEndDay)) {
            D1_Option->setChecked(true);
            D1_EveryXDaysTextbox->setText(QString::number(rule.D1_EveryXDays));
        } else if (rule.D2_EveryWeekDay) {
            D2_EveryWeekDayOption->setChecked(true);
        } else if (rule.D3_EveryWeekEndDay) {
            D3_EveryWeekEndDayOption->setChecked(true);
        }
    } else if (rule.RecurringWeekly) {
        WeeklyOption->setChecked(true);
        W1_EveryXWeeksTextBox->setText(QString::number(rule.W_EveryXWeeks));
        // Weekday numbers 1 to 7 map to boxes 0 to 6; boxes of days the rule does not use stay
        // unchecked from the reset.
        for (int day = 1; day <= 7; ++day) {
            if (rule.occursOnWeekday(day))
                W1_DayCheckBoxes[day - 1]->setChecked(true);
        }
    } else if (rule.RecurringMonthly) {
        MonthlyOption->setChecked(true);
        // No stored ordinal means the first monthly line (day N of every X months).
        if (!rule.M2_TheWhatDay.has_value()) {
            M1_Option->setChecked(true);
            M1_EveryWhatDayTextBox->setText(QString::number(rule.M1_EveryWhatDay));
            M1_OfEveryXMonthsTextBox->setText(QString::number(rule.M1_OfEveryXMonths));
        } else {
            M2_Option->setChecked(true);
            chooseText(M2_TheWhatDayCombo, rule.M2_TheWhatDay.value_or(QString()));
            chooseText(M2_OfEveryWhatDayCombo, rule.M2_OfEveryWhatDay);
            M2_OfEveryXmonthsTextBox->setText(QString::number(rule.M2_OfEveryXMonths));
        }
    } else if (rule.RecurringYearly) {
        YearlyOption->setChecked(true);
        // A positive day picks the first yearly line; zero or below loads the
        // ordinal/weekday/month line.
        if (rule.Y1_EveryWhatDay > 0) {
            Y1_Option->setChecked(true);
            Y1_EveryWhatDayTextBox->setText(QString::number(rule.Y1_EveryWhatDay));
            chooseText(Y1_OfEveryNameofMonthCombo, rule.Y1_OfEveryNameofMonth);
            Y1_Option->setChecked(true);
        } else {
            Y2_Option->setChecked(true);
            chooseText(Y2_TheFirstSecondThirdFourthLastCombo,
                       rule.Y2_TheFirstSecondThirdFourthLast.value_or(QString()));
            chooseText(Y2_DayofWeekCombo, rule.Y2_DayofWeek);
            chooseText(Y2_OfEveryNameofMonthCombo, rule.Y2_OfEveryNameofMonth);
        }
    } else if (rule.GroupDate) {
        // A rule on a group of dates keeps its group when it is saved again.
        GroupOption->setChecked(true);
        // findData gives -1 when the group is no longer listed, leaving none chosen, and the save
        // then asks for one.
        GroupdatesCombo->setCurrentIndex(GroupdatesCombo->findData(rule.Group_ID));
    }

    // Stored 0 means no exceptions group, and nothing is chosen. An identifier that is not listed
    // also gives -1.
    ExceptionsListCombo->setCurrentIndex(
        rule.ExceptionsGroup_ID == 0 ? -1 : ExceptionsListCombo->findData(rule.ExceptionsGroup_ID));
    // Matches the frame to the checkbox, because setChecked emits no clicked signal.
    ScheduleRecursCheckBox_Click();
}

std::optional<ScheduleRule> SchedulerForm::ruleFromControls(QString *problem, int *icon) const
{
    QString unused;
    // Both out-parameters may be null; they are then pointed at locals, so the checks below can
    // write to them freely.
    if (!problem)
        problem = &unused;
    int iconUnused = 0;
    if (!icon)
        icon = &iconUnused;
    *icon = QMessageBox::Information;
    // Index 0 is the create entry and -1 means nothing chosen; neither names a macro.
    if (MacroCombo->currentIndex() < 1) {
        *problem = QStringLiteral("You need to select a Macro for this Scheduled Event");
        return std::nullopt;
    }
    ScheduleRule rule;
    // An empty label, as for a new rule, gives 0.
    rule.Scheduler_ID = Scheduler_IDLabel->text().toInt();
    rule.Macro_ID = MacroCombo->currentData().toInt();
    const QDate startDate = StartDateDTPicker->date();
    if (SpecificTimeOption->isChecked()) {
        rule.StartTime = WallClock::minutesOnly(SpecificTimeDTPicker->time());
        // For a specific time, StartDate carries the chosen date with that time, and Hours is
        // zero.
        rule.StartDate = WallClock::of(startDate, rule.StartTime);
        rule.Hours = QTime(0, 0);
    } else if (SunRiseSunSetOption->isChecked()) {
        // For sunrise/sunset, StartTime is left invalid, and StartDate is built from the date
        // alone.
        rule.StartTime = QTime();
        rule.Hours = WallClock::minutesOnly(HoursBeforeAfterDTPicker->time());
        // The words are compared as filled: any other typed text counts as After, or as Sunrise
        // for the second combo.
        rule.Before = BeforeAfterCombo->currentText() == QLatin1String("Before");
        rule.Sunset = SunriseSunsetCombo->currentText() == QLatin1String("Sunset");
        rule.StartDate = WallClock::of(startDate);
    } else {
        *icon = QMessageBox::Critical;
        *problem = QStringLiteral("Error - Neither Specific Time nor Sunrise was selected.");
        return std::nullopt;
    }

    // With the box unchecked, no recurrence field is written, whatever the hidden frame still
    // shows.
    if (ScheduleRecursCheckBox->isChecked()) {
        std::optional<int> n;
        if (DailyOption->isChecked()) {
            rule.RecurringDaily = true;
            if (D1_Option->isChecked()) {
                if (!(n = interval(D1_EveryXDaysTextbox, QStringLiteral("every how many days"), problem)))
                    return std::nullopt;
                rule.D1_EveryXDays = *n;
            } else if (D2_EveryWeekDayOption->isChecked()) {
                rule.D2_EveryWeekDay = true;
            } else if (D3_EveryWeekEndDayOption->isChecked()) {
                rule.D3_EveryWeekEndDay = true;
            }
        } else if (WeeklyOption->isChecked()) {
            rule.RecurringWeekly = true;
            if (!(n = interval(W1_EveryXWeeksTextBox, QStringLiteral("every how many weeks"), problem)))
                return std::nullopt;
            rule.W_EveryXWeeks = *n;
            // Same Monday-first order as W1_DayCheckBoxes, so box i writes days[i].
            bool *days[] = {&rule.W_Mon, &rule.W_Tues, &rule.W_Wed, &rule.W_Thurs,
                            &rule.W_Fri, &rule.W_Sat,  &rule.W_Sun};
            for (int day = 0; day < 7; ++day)
                *days[day] = W1_DayCheckBoxes[day]->isChecked();
        } else if (MonthlyOption->isChecked()) {
            rule.RecurringMonthly = true;
            if (M1_Option->isChecked()) {
                if (!(n = dayOfMonth(M1_EveryWhatDayTextBox, problem)))
                    return std::nullopt;
                rule.M1_EveryWhatDay = *n;
                if (!(n = interval(M1_OfEveryXMonthsTextBox, QStringLiteral("every how many months"), problem)))
                    return std::nullopt;
                rule.M1_OfEveryXMonths = *n;
            } else if (M2_Option->isChecked()) {
                // Combo texts are stored as chosen or typed; they are not checked against
                // ScheduleNames here.
                rule.M2_TheWhatDay = M2_TheWhatDayCombo->currentText();
                rule.M2_OfEveryWhatDay = M2_OfEveryWhatDayCombo->currentText();
                if (!(n = interval(M2_OfEveryXmonthsTextBox, QStringLiteral("every how many months"), problem)))
                    return std::nullopt;
                rule.M2_OfEveryXMonths = *n;
            }
        } else if (YearlyOption->isChecked()) {
            rule.RecurringYearly = true;
            if (Y1_Option->isChecked()) {
                // Only checked as a whole number; unlike the monthly day, no 1-31 range applies.
                if (!(n = wholeNumber(Y1_EveryWhatDayTextBox, QStringLiteral("the day of the month"),
                                      problem)))
                    return std::nullopt;
                rule.Y1_EveryWhatDay = *n;
                rule.Y1_OfEveryNameofMonth = Y1_OfEveryNameofMonthCombo->currentText();
            } else if (Y2_Option->isChecked()) {
                rule.Y2_TheFirstSecondThirdFourthLast = Y2_TheFirstSecondThirdFourthLastCombo->currentText();
                rule.Y2_DayofWeek = Y2_DayofWeekCombo->currentText();
                rule.Y2_OfEveryNameofMonth = Y2_OfEveryNameofMonthCombo->currentText();
            }
        } else if (GroupOption->isChecked()) {
            // Group rules need a chosen group; -1 means the list has none chosen.
            if (GroupdatesCombo->currentIndex() < 0) {
                *problem = QStringLiteral("You need to select a Group of Dates for this Scheduled Event");
                return std::nullopt;
            }
            rule.GroupDate = true;
            rule.Group_ID = GroupdatesCombo->currentData().toInt();
        }
    }
    // Written for every kind, also when the exceptions box is switched off.
    rule.ExceptionsGroup_ID =
        ExceptionsListCombo->currentIndex() <= 0 ? 0 : ExceptionsListCombo->currentData().toInt();
    // Reached only when every check above passed; the out-parameters keep their initial values.
    return rule;
}

void SchedulerForm::SaveButton_Click()
{
    QString problem;
    int icon = 0;
    // problem and icon are written only when the rule is refused.
    const auto rule = ruleFromControls(&problem, &icon);
    if (!rule) {
        // The icon travels as an int through ruleFromControls and is cast back to the message box
        // type.
        MessageBox::show(QMessageBox::Icon(icon), problem, QMessageBox::Ok, QMessageBox::Ok, this);
        return;
    }
    ScheduleRuleTable table(m_db);
    // save returns the identifier of the stored rule, or nothing on failure, with the reason in
    // lastError.
    const auto id = table.save(*rule);
    if (!id) {
        // Nothing of the save reached the table; the operator's entries stay for another try.
        emit monitorLine(QStringLiteral("ERROR ***"),
                         QStringLiteral("A schedule could not be saved: %1").arg(table.lastError()));
        MessageBox::show(QMessageBox::Critical,
                         QStringLiteral("The schedule could not be saved: %1").arg(table.lastError()),
                         QMessageBox::Ok, QMessageBox::Ok, this);
        return;
    }
    // The identifier is cleared and the window hidden before saved is emitted, so a handler that
    // reopens the form finds it hidden and reset on the next open.
    Scheduler_IDLabel->clear();
    hide();
    emit saved(*id);
}

void SchedulerForm::CancelButton_Click()
{
    // Hidden, not closed: the next openForNewRule finds it invisible and resets it, and
    // openForRule always resets.
    Scheduler_IDLabel->clear();
    hide();
}

void SchedulerForm::ScheduleRecursCheckBox_Click()
{
    // Called both from the checkbox's clicked signal and by hand after code changes its state.
    RecurrenceFrame->setVisible(ScheduleRecursCheckBox->isChecked());
}

void SchedulerForm::showTimeOption()
{
    const bool specific = SpecificTimeOption->isChecked();
    // Exactly one of the two time lines is visible; the start-time group keeps one option checked.
    SpecificTimeDTPicker->setVisible(specific);
    HoursBeforeAfterDTPicker->setVisible(!specific);
    BeforeAfterCombo->setVisible(!specific);
    SunriseSunsetCombo->setVisible(!specific);
}

void SchedulerForm::showRecurrenceOption()
{
    const QList<QRadioButton *> options{DailyOption, WeeklyOption, MonthlyOption, YearlyOption, GroupOption};
    for (int i = 0; i < options.size(); ++i) {
        // Page i goes with option i; when no option is checked, the page stays as it was.
        if (options.at(i)->isChecked())
            PatternFrames->setCurrentIndex(i);
    }
    // Group rules get no exceptions list. The box is greyed, but its choice is still read by
    // ruleFromControls.
    const bool exceptions = !GroupOption->isChecked();
    Exceptionlabel->setEnabled(exceptions);
    switchBox(ExceptionsListCombo, exceptions);
    EditButton->setEnabled(exceptions);
}

void SchedulerForm::applyLineOptions()
{
    // Only the first daily line has a box; the weekday and weekend lines have nothing to switch.
    switchBox(D1_EveryXDaysTextbox, D1_Option->isChecked());
    // When m1 is false the second monthly line is switched on, even if neither line is checked;
    // the yearly pair works the same way.
    const bool m1 = M1_Option->isChecked();
    for (QWidget *box :
         {static_cast<QWidget *>(M1_EveryWhatDayTextBox), static_cast<QWidget *>(M1_OfEveryXMonthsTextBox)})
        switchBox(box, m1);
    for (QWidget *box :
         {static_cast<QWidget *>(M2_TheWhatDayCombo), static_cast<QWidget *>(M2_OfEveryWhatDayCombo),
          static_cast<QWidget *>(M2_OfEveryXmonthsTextBox)})
        switchBox(box, !m1);
    const bool y1 = Y1_Option->isChecked();
    for (QWidget *box :
         {static_cast<QWidget *>(Y1_EveryWhatDayTextBox), static_cast<QWidget *>(Y1_OfEveryNameofMonthCombo)})
        switchBox(box, y1);
    for (QWidget *box :
         {static_cast<QWidget *>(Y2_TheFirstSecondThirdFourthLastCombo),
          static_cast<QWidget *>(Y2_DayofWeekCombo), static_cast<QWidget *>(Y2_OfEveryNameofMonthCombo)})
        switchBox(box, !y1);
}

void SchedulerForm::MacroCombo_Click(int index)
{
    // Only the create entry, at index 0, acts, and only when an editor was given; that entry is
    // also disabled without one.
    if (index != 0 || !m_newMacroEditor)
        return;
    // The window may be destroyed before the editor calls back; QPointer then reads null and the
    // callback does nothing.
    QPointer<SchedulerForm> self(this);
    m_newMacroEditor(this, [self] {
        if (self)
            self->LoadDefaultsforControls();
    });
}

void SchedulerForm::showGroupsForm(int position)
{
    if (!m_groupsForm) {
        m_groupsForm = new ScheduleGroupsForm(m_db, this);
        // Created once with this window as parent, and deleted when it is closed.
        m_groupsForm->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_groupsForm->show();
    m_groupsForm->raise();
    m_groupsForm->activateWindow();
    // A negative position leaves the groups window's selection as it is.
    if (position >= 0)
        m_groupsForm->SelectGroup(position);
}

void SchedulerForm::EditButton_Click()
{
    const int index = ExceptionsListCombo->currentIndex();
    // Entry 0 of the exceptions list carries no group, so list index 1 is group position 0. For
    // example, index 3 gives position 2, and index 0 or -1 gives -1.
    showGroupsForm(index > 0 ? index - 1 : -1);
}

void SchedulerForm::EditGroupsButton_Click()
{
    // The groups list has no extra first entry, so its index is the position; -1 passes through
    // and selects nothing.
    showGroupsForm(GroupdatesCombo->currentIndex());
}
