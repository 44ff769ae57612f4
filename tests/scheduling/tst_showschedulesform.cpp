/*
 * Checks the Schedules day view against a scheduling site's database while the clock is faked at a
 * fixed Friday noon. Before each case, init builds a fresh site, stores five rules, then builds a
 * runner, an editor and the view over that same database; cleanup takes them down in reverse
 * order. The helper that stores a rule moves the fake clock to the chosen store time and then back
 * to Now, so every case starts from Now. Cases read the view's model through small helpers, drive
 * widgets with simulated clicks and check the rows the site holds. The last two cases build the
 * full client window or the scheduling windows' wiring themselves.
 */
#include "clock.h"
#include "configdatabase.h"
#include "daylightsavingsmodule.h"
#include "eventsform.h"
#include "macroruntime.h"
#include "mainmenus.h"
#include "rulebuilder.h"
#include "scheduledayfacts.h"
#include "scheduledaymodel.h"
#include "scheduledescription.h"
#include "schedulerform.h"
#include "scheduleruletable.h"
#include "schedulerunner.h"
#include "schedulingsite.h"
#include "schedulingwindows.h"
#include "showschedulesform.h"
#include "sunrisesunset.h"
#include "vantorel.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

// The "Schedules" day view over a site's database on the fake clock: its rows and colours, the
// facts beside the list in several zones, the list commands, and the windows reached from the
// running client's menus.
class TestShowSchedulesForm : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after every case, so each case sees the same five
    // stored rules and a clock at Now.
    void init();
    void cleanup();
    void rowsAndColours();
    void viewingAnotherDay();
    // Each _data slot adds rows, and the case of the same name runs once per row, reading the
    // columns with QFETCH.
    void minuteRefresh_data();
    void minuteRefresh();
    void descriptionTakesTheRoomLeft_data();
    void descriptionTakesTheRoomLeft();
    void dayFacts_data();
    void dayFacts();
    void groupsOfTheDate();
    void deleteAsksFirst();
    void ruleThatNeverOccurs_data();
    void ruleThatNeverOccurs();
    void groupOfDates();
    void disableAndEnable();
    void editAndCreate();
    void descriptionOfAStoredRule();
    void reachableFromTheMenus();
    void windowsGoWithTheirWiring();

private:
    // Saves the rule as stored at storedAt, with a macro of its own, and returns the new
    // Scheduler_ID; disabled rules are flagged afterwards.
    int store(ScheduleRule rule, const QDateTime &storedAt, bool disabled = false);
    QString cell(int row, int column) const;
    QColor colour(int row, int column) const;
    // True when the time cell's font is struck out, which marks an occurrence of today that is
    // already past.
    bool struck(int row) const;
    // A click on the row's time cell, as the user makes it.
    void clickRow(int row);

    // The view holds references to the runner and editor, and all of them use the site's database,
    // so the site must outlive the other three.
    std::unique_ptr<SchedulingSite> m_site;
    std::unique_ptr<ScheduleRunner> m_runner;
    std::unique_ptr<SchedulerForm> m_editor;
    std::unique_ptr<ShowSchedulesForm> m_view;
    // Scheduler_IDs of the rules stored by init, named by their start times or kind.
    int m_at11 = 0, m_at13 = 0, m_disabled = 0, m_recent = 0, m_monday = 0;
};

namespace {
// Friday 24 May 2024, 12:00:30 in London (summer time).
const QDateTime Now(QDate(2024, 5, 24), QTime(12, 0, 30));
// Store time of the older rules; each of them adds a second to it, so the macros are named "Macro
// 09:00:00", "Macro 09:00:01" and so on.
const QDateTime LongAgo(QDate(2024, 5, 1), QTime(9, 0));
} // namespace

// The save reads the fake clock, which is set to storedAt for it and put back to Now before the
// result is checked.
int TestShowSchedulesForm::store(ScheduleRule rule, const QDateTime &storedAt, bool disabled)
{
    Clock::setFake(storedAt);
    // The macro's name carries the store time, which is how later cases tell macros apart in cells
    // and messages.
    rule.Macro_ID = m_site->addMacro(QStringLiteral("Macro %1").arg(storedAt.time().toString()));
    const auto id = ScheduleRuleTable(m_site->db()).save(rule);
    Clock::setFake(Now);
    if (!id)
        qFatal("rule not stored");
    // The disabled flag is written straight to the Scheduler row after the save.
    if (disabled)
        m_site->exec(QStringLiteral("UPDATE Scheduler SET Disabled = 1 WHERE Scheduler_ID = ?"), {*id});
    return *id;
}

void TestShowSchedulesForm::init()
{
    // A fresh site per case, built at Now; if it is not ready, its error text explains the
    // failure.
    m_site = std::make_unique<SchedulingSite>(Now);
    QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
    using R = RuleBuilder;
    // Daily rules at 11:00 and 13:00 from 1 May, then a disabled daily rule at 14:00.
    m_at11 = store(R::fixed(R::at(2024, 5, 1, 11, 0)).everyXDays(1), LongAgo);
    m_at13 = store(R::fixed(R::at(2024, 5, 1, 13, 0)).everyXDays(1), LongAgo.addSecs(1));
    m_disabled = store(R::fixed(R::at(2024, 5, 1, 14, 0)).everyXDays(1), LongAgo.addSecs(2), true);
    // A one-off today at 15:00, stored at 11:55:30, five minutes before Now, so it counts as
    // recently edited.
    m_recent = store(R::fixed(R::at(2024, 5, 24, 15, 0)), Now.addSecs(-300));
    // Weekly on weekday 1, so after Friday 24 May its next day is Monday 27 May.
    m_monday = store(R::fixed(R::at(2024, 5, 1, 8, 0)).everyXWeeks(1, {1}), LongAgo.addSecs(3));

    // The runner is given the database before its engine is set up, and it is built before the
    // view, which takes it by reference.
    m_runner = std::make_unique<ScheduleRunner>(QTimeZone("Europe/London"));
    m_runner->setDatabase(m_site->db());
    m_runner->setUpEngine();
    m_editor = std::make_unique<SchedulerForm>(m_site->db());
    m_view = std::make_unique<ShowSchedulesForm>(m_site->db(), *m_runner, *m_editor);
    m_view->show();
}

void TestShowSchedulesForm::cleanup()
{
    // Reverse order of creation: the view goes first because it refers to the editor and the
    // runner, and the site goes last because all of them use its database.
    m_view.reset();
    m_editor.reset();
    m_runner.reset();
    m_site.reset();
}

QString TestShowSchedulesForm::cell(int row, int column) const
{
    // Display text of a model cell.
    return m_view->model()->index(row, column).data().toString();
}

QColor TestShowSchedulesForm::colour(int row, int column) const
{
    // Background colour of a cell; Qt gives an invalid QColor when the cell sets none.
    return m_view->model()->index(row, column).data(Qt::BackgroundRole).value<QColor>();
}

bool TestShowSchedulesForm::struck(int row) const
{
    // Only the time column's font is checked; at Now, 12:00:30, the 11:00 row is struck and the
    // 13:00 row is not.
    return m_view->model()
        ->index(row, ScheduleDayModel::TimeColumn)
        .data(Qt::FontRole)
        .value<QFont>()
        .strikeOut();
}

void TestShowSchedulesForm::rowsAndColours()
{
    QCOMPARE(m_view->windowTitle(), QStringLiteral("Schedules"));
    const auto *model = m_view->model();
    // All five rules have a row, the disabled one included.
    QCOMPARE(model->rowCount(), 5);
    QCOMPARE(model->headerData(ScheduleDayModel::DescriptionColumn, Qt::Horizontal).toString(),
             QStringLiteral("Schedule Description"));
    QCOMPARE(model->headerData(ScheduleDayModel::MacroColumn, Qt::Horizontal).toString(),
             QStringLiteral("Macro it will run"));
    // The id column is hidden, yet its cells still hold the Scheduler_ID that the cell checks
    // below read.
    QVERIFY(m_view->FlexGrid->isColumnHidden(ScheduleDayModel::IdColumn));

    // In start order: 11:00, 13:00, 14:00 (disabled), 15:00 (stored five minutes ago), Monday.
    QCOMPARE(cell(0, ScheduleDayModel::IdColumn), QString::number(m_at11));
    // Now falls on Friday 24 May, so every daily rule shows today.
    QCOMPARE(cell(0, ScheduleDayModel::DayColumn), QStringLiteral("Friday"));
    QCOMPARE(cell(0, ScheduleDayModel::DateColumn), QStringLiteral("24/05/2024"));
    QCOMPARE(cell(0, ScheduleDayModel::TimeColumn), QStringLiteral("11:00"));
    QCOMPARE(cell(0, ScheduleDayModel::DescriptionColumn),
             QStringLiteral("Every day at 11:00:00- effective 01/05/2024 11:00:00"));
    QCOMPARE(cell(0, ScheduleDayModel::MacroColumn), QStringLiteral("Macro 09:00:00"));
    // The 11:00 occurrence is today, so it takes the today colour even though it is past.
    QCOMPARE(colour(0, ScheduleDayModel::TimeColumn), ScheduleDayModel::todayColour());
    // 11:00 is before 12:00:30, so this occurrence is past.
    QVERIFY(struck(0));

    QCOMPARE(cell(1, ScheduleDayModel::IdColumn), QString::number(m_at13));
    QVERIFY(!struck(1));
    QCOMPARE(cell(2, ScheduleDayModel::IdColumn), QString::number(m_disabled));
    // The disabled colour covers the macro cell too, not only the time.
    QCOMPARE(colour(2, ScheduleDayModel::MacroColumn), ScheduleDayModel::disabledColour());
    QCOMPARE(cell(3, ScheduleDayModel::IdColumn), QString::number(m_recent));
    // Only some cells carry the recently edited mark: the day cell has it, while the date cell of
    // the same row keeps the today colour.
    QCOMPARE(colour(3, ScheduleDayModel::DayColumn), ScheduleDayModel::recentlyEditedColour());
    QCOMPARE(colour(3, ScheduleDayModel::DateColumn), ScheduleDayModel::todayColour());
    QCOMPARE(cell(4, ScheduleDayModel::IdColumn), QString::number(m_monday));
    // The weekly rule's next day after Friday is Monday 27 May, so it is listed in the future
    // colour.
    QCOMPARE(cell(4, ScheduleDayModel::DateColumn), QStringLiteral("27/05/2024"));
    QCOMPARE(colour(4, ScheduleDayModel::DayColumn), ScheduleDayModel::futureColour());
    QVERIFY(!struck(4));

    // The last row is selected; the button is neutral and does nothing.
    QCOMPARE(m_view->selectedSchedule(), m_monday);
    QCOMPARE(m_view->DisableEnableSchedulebutton->text(), QStringLiteral("Enable/Disable"));
    // Both stay hidden while the picker shows today.
    QVERIFY(m_view->TodayButton->isHidden());
    QVERIFY(m_view->NoteLabel->isHidden());
    // The workspace ends the refresh computed from now: the 11:00 rule is due tomorrow.
    QCOMPARE(m_site
                 ->value(QStringLiteral("SELECT StartDateTime FROM ScheduleWorkspace WHERE Scheduler_ID = ?"),
                         {m_at11})
                 .toString(),
             QStringLiteral("2024-05-25T11:00:00"));

    // Ten minutes later the recently stored rule is no longer marked.
    Clock::setFake(Now.addSecs(600));
    // At 12:10:30 the 15:00 rule was stored fifteen minutes ago, against five at Now, so the
    // mark's limit lies between those two.
    m_view->RefreshGrid();
    QCOMPARE(colour(3, ScheduleDayModel::DayColumn), ScheduleDayModel::todayColour());
}

void TestShowSchedulesForm::viewingAnotherDay()
{
    // The up arrow moves the picker one day later, to Saturday 25 May.
    QTest::mouseClick(m_view->UpDown1Up, Qt::LeftButton);
    QCOMPARE(m_view->ShowSchedulesforThisDateDTPicker->date(), QDate(2024, 5, 25));
    // On any day but today the Today button and the note are shown.
    QVERIFY(m_view->TodayButton->isVisible());
    QVERIFY(m_view->NoteLabel->isVisible());
    const auto *model = m_view->model();
    QCOMPARE(model->rowCount(), 4); // the one-off of today is past
    for (int row = 0; row < model->rowCount(); ++row)
        QVERIFY(!struck(row));
    // Row 3 is now the weekly rule, still on Monday 27 May.
    QCOMPARE(cell(3, ScheduleDayModel::DateColumn), QStringLiteral("27/05/2024"));
    QCOMPARE(colour(3, ScheduleDayModel::TimeColumn), ScheduleDayModel::futureColour());
    // The disabled rule keeps its colour on other days as well.
    QCOMPARE(colour(2, ScheduleDayModel::DateColumn), ScheduleDayModel::disabledColour());

    // The Today button brings the picker back to the fake clock's date and hides itself again.
    QTest::mouseClick(m_view->TodayButton, Qt::LeftButton);
    QCOMPARE(m_view->ShowSchedulesforThisDateDTPicker->date(), QDate(2024, 5, 24));
    QVERIFY(m_view->TodayButton->isHidden());

    // Over the year's end.
    m_view->ShowSchedulesforThisDateDTPicker->setDate(QDate(2024, 12, 31));
    // The arrows step across the year's end both ways: 31 December 2024 to 1 January 2025 and
    // back.
    QTest::mouseClick(m_view->UpDown1Up, Qt::LeftButton);
    QCOMPARE(m_view->ShowSchedulesforThisDateDTPicker->date(), QDate(2025, 1, 1));
    QTest::mouseClick(m_view->UpDown1Down, Qt::LeftButton);
    QCOMPARE(m_view->ShowSchedulesforThisDateDTPicker->date(), QDate(2024, 12, 31));
}

void TestShowSchedulesForm::clickRow(int row)
{
    // The click lands on the centre of the row's time cell in the grid's viewport, where a user's
    // click would go.
    const QRect cell =
        m_view->FlexGrid->visualRect(m_view->model()->index(row, ScheduleDayModel::TimeColumn));
    QTest::mouseClick(m_view->FlexGrid->viewport(), Qt::LeftButton, {}, cell.center());
}

// The expected interval is the milliseconds left to the next whole minute: at 13:00:15.750 that is
// 60000 - 15750 = 44250, at 13:00:59.900 it is 100, and exactly on the minute it is a whole 60000,
// not 0.
void TestShowSchedulesForm::minuteRefresh_data()
{
    QTest::addColumn<QTime>("tick");
    QTest::addColumn<int>("interval");
    QTest::newRow("late in the second") << QTime(13, 0, 15, 750) << 44250;
    QTest::newRow("just before the minute") << QTime(13, 0, 59, 900) << 100;
    QTest::newRow("on the minute") << QTime(13, 0, 0, 0) << 60000;
}

void TestShowSchedulesForm::minuteRefresh()
{
    QFETCH(QTime, tick);
    QFETCH(int, interval);
    // Before its first tick the timer runs on a short 100 ms interval.
    QVERIFY(m_view->CheckforTimeDateChange.isActive());
    QCOMPARE(m_view->CheckforTimeDateChange.interval(), 100);
    // At 13:00 the 13:00 occurrence is past and struck; the next tick is armed for the next
    // whole minute from the clock's milliseconds, on a timer that does not fire early.
    Clock::setFake(QDateTime(QDate(2024, 5, 24), tick));
    // The tick slot is called directly with the clock set, rather than waiting for the timer to
    // fire.
    m_view->CheckforTimeDateChange_Timer();
    // Row 1 is the 13:00 rule; it is struck even in the on-the-minute row, so an occurrence at the
    // current minute counts as past.
    QVERIFY(struck(1));
    QCOMPARE(m_view->CheckforTimeDateChange.interval(), interval);
    QCOMPARE(m_view->CheckforTimeDateChange.timerType(), Qt::PreciseTimer);
}

void TestShowSchedulesForm::descriptionTakesTheRoomLeft_data()
{
    QTest::addColumn<int>("width");
    // A width of 0 keeps the size the view opened with.
    QTest::newRow("first size") << 0;
    QTest::newRow("1500 px") << 1500;
}

void TestShowSchedulesForm::descriptionTakesTheRoomLeft()
{
    QFETCH(int, width);
    if (width > 0)
        m_view->resize(width, m_view->height());
    // Section sizes are read only after the window is exposed, once the layout has given the grid
    // its real width.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    const QTableView *grid = m_view->FlexGrid;
    const QHeaderView *header = grid->horizontalHeader();
    // The columns fill the grid: no empty strip beside the last one.
    QTRY_COMPARE(header->length(), grid->viewport()->width());
    // The description is the column that takes the room; at 1500 px every sentence is whole.
    const auto needs = [grid](int column) {
        // QTableView's sizeHintForColumn is protected; calling it through QAbstractItemView, where
        // it is public, still reaches QTableView's version.
        return static_cast<const QAbstractItemView *>(grid)->sizeHintForColumn(column);
    };
    const int description = header->sectionSize(ScheduleDayModel::DescriptionColumn);
    // Day, date and time are never cut below their contents, at either width.
    for (int column :
         {ScheduleDayModel::DayColumn, ScheduleDayModel::DateColumn, ScheduleDayModel::TimeColumn})
        QVERIFY(header->sectionSize(column) >= needs(column));
    // Only at 1500 px must the description column fit its longest sentence; at the first size it
    // may be narrower.
    if (width >= 1500)
        QVERIFY2(
            description >= needs(ScheduleDayModel::DescriptionColumn),
            qPrintable(
                QStringLiteral("%1 < %2").arg(description).arg(needs(ScheduleDayModel::DescriptionColumn))));
    // A screenshot is saved only when the environment variable names a folder, in a file named by
    // the view's width.
    if (const QByteArray dir = qgetenv("VANTOREL_SCREENSHOT_DIR"); !dir.isEmpty())
        m_view->grab().save(QString::fromLocal8Bit(dir) +
                            QStringLiteral("/schedules-%1.png").arg(m_view->width()));
}

void TestShowSchedulesForm::dayFacts_data()
{
    // shiftMinutes is how far the facts' sunrise and sunset lie from the calculator's own times:
    // 60 for London in summer, 0 in winter, 30 for Lord Howe's half-hour change, 0 for Tokyo.
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("shiftMinutes");
    QTest::addColumn<QString>("daylightSaving");
    QTest::addColumn<QString>("nextChange");
    QTest::newRow("London in summer") << "Europe/London" << QDate(2024, 5, 24) << 60 << "Active"
                                      << "Daylight Saving Time ends on Sunday, 27 October 2024 at 2:00 am";
    QTest::newRow("London in winter") << "Europe/London" << QDate(2024, 1, 10) << 0 << "Not Active"
                                      << "Daylight Saving Time begins on Sunday, 31 March 2024 at 1:00 am";
    QTest::newRow("Lord Howe moves half an hour")
        << "Australia/Lord_Howe" << QDate(2024, 1, 10) << 30 << "Active"
        << "Daylight Saving Time ends on Sunday, 07 April 2024 at 2:00 am";
    QTest::newRow("Tokyo has none") << "Asia/Tokyo" << QDate(2024, 5, 24) << 0 << "Not Active"
                                    << "(This TimeZone does not use Daylight Savings)";
}

void TestShowSchedulesForm::dayFacts()
{
    QFETCH(QString, zone);
    QFETCH(QDate, date);
    QFETCH(int, shiftMinutes);
    QFETCH(QString, daylightSaving);
    QFETCH(QString, nextChange);
    // The daylight module is built from the row's zone; the calculator below is given that
    // module's zone hours.
    const DayLightSavingsModule daylight{QTimeZone(zone.toLatin1())};
    SunRiseSunset sun;
    // The same coordinates serve every zone; they only need to match between the facts and the
    // expected values, which come from the same calculator.
    sun.setLatitude(-31.5f);
    sun.setLongitude(-159.1f);
    sun.setTimeZone(float(daylight.GetTimeZoneHours()));
    // No groups are passed, so the facts list none.
    const ScheduleDayFacts facts = ScheduleDayFacts::of(date, sun, daylight, {});
    const QDateTime day = WallClock::of(date);
    // Both sunrise and sunset are compared as HH:mm text after the shift is applied.
    QCOMPARE(facts.sunrise, sun.GetSunrise(day).addSecs(60 * shiftMinutes).toString("HH:mm"));
    QCOMPARE(facts.sunset, sun.GetSunset(day).addSecs(60 * shiftMinutes).toString("HH:mm"));
    QCOMPARE(facts.daylightSaving, daylightSaving);
    QCOMPARE(facts.nextChange, nextChange);
    QVERIFY(facts.groups.isEmpty());
}

void TestShowSchedulesForm::groupsOfTheDate()
{
    // Today the site has no group dates, so the group line is hidden.
    QVERIFY(m_view->MemberofGroupTextBox->isHidden());
    const int holidays = m_site->addGroup(QStringLiteral("Holidays"));
    const int shutdown = m_site->addGroup(QStringLiteral("Shutdown"));
    // Both groups hold 27 May, so that date lists both names in one comma-joined line.
    m_site->addGroupDate(holidays, QDate(2024, 5, 27));
    m_site->addGroupDate(shutdown, QDate(2024, 5, 27));
    m_view->ShowSchedulesforThisDateDTPicker->setDate(QDate(2024, 5, 27));
    QVERIFY(m_view->MemberofGroupTextBox->isVisible());
    QVERIFY(m_view->MemberofGroupLabel->isVisible());
    QCOMPARE(m_view->MemberofGroupTextBox->text(),
             QStringLiteral("This date is a member of Holidays, Shutdown"));
    // On 27 May London is in summer time, so the next change is the October end.
    QCOMPARE(m_view->DayLightSavingsLabel->text(), QStringLiteral("Active"));
    QVERIFY(
        m_view->DayLightSavingsTextBox->text().startsWith("Daylight Saving Time ends on Sunday, 27 October"));
}

void TestShowSchedulesForm::deleteAsksFirst()
{
    // The 13:00 rule is clicked, and the minute refresh comes before the Delete button: the
    // selection stays on that rule.
    clickRow(1);
    // The click selects the 13:00 rule, whose row is 1.
    QCOMPARE(m_view->selectedSchedule(), m_at13);
    // The tick at 12:01:00 refreshes the grid, and the selection still holds the same rule
    // afterwards.
    Clock::setFake(Now.addSecs(30));
    m_view->CheckforTimeDateChange_Timer();
    QCOMPARE(m_view->selectedSchedule(), m_at13);

    QList<MessageBox::Shown> asked;
    QMessageBox::StandardButton answer = QMessageBox::No;
    // The answerer captures asked and answer by reference, so each question is recorded and
    // changing answer later changes the reply to the next question.
    MessageBox::setAnswerer([&](const MessageBox::Shown &shown) {
        asked << shown;
        return answer;
    });
    QTest::mouseClick(m_view->DeleteScheduleButton, Qt::LeftButton);
    // A No answer leaves all five rows.
    QCOMPARE(m_view->model()->rowCount(), 5);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Delete Scheduled Event?"));
    QCOMPARE(asked.first().icon, QMessageBox::Question);
    // The question names the rule it will delete.
    QCOMPARE(asked.first().text,
             QStringLiteral("Are you sure that you wish to delete the Schedule that you have highlighted?\n\n"
                            "Every day at 13:00:00- effective 01/05/2024 13:00:00\nMacro: Macro 09:00:01"));

    answer = QMessageBox::Yes;
    QTest::mouseClick(m_view->DeleteScheduleButton, Qt::LeftButton);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(m_site->value(QStringLiteral("SELECT COUNT(*) FROM Scheduler WHERE Scheduler_ID = ?"), {m_at13})
                 .toInt(),
             0);
    // With the 13:00 rule deleted, the weekly rule moves up from row 4 to row 3.
    QCOMPARE(m_view->model()->rowOf(m_monday), 3);
    QCOMPARE(m_view->model()->rowCount(), 4);

    // With no rule selected the question names none, and Yes deletes nothing.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(m_view->DeleteScheduleButton, Qt::LeftButton);
    QCOMPARE(asked.last().text,
             QStringLiteral("Are you sure that you wish to delete the Schedule that you have highlighted?"));
    // Five rules less the deleted one: nothing more went.
    QCOMPARE(m_site->value(QStringLiteral("SELECT COUNT(*) FROM Scheduler")).toInt(), 4);
}

void TestShowSchedulesForm::ruleThatNeverOccurs_data()
{
    using R = RuleBuilder;
    const QDateTime start = R::at(2024, 5, 1, 10, 0);
    QTest::addColumn<ScheduleRule>("rule");
    QTest::addColumn<QString>("reason");
    QTest::newRow("every 0 days") << ScheduleRule(R::fixed(start).everyXDays(0))
                                  << "a daily interval of 0 days (1 or more is needed)";
    QTest::newRow("every -3 days") << ScheduleRule(R::fixed(start).everyXDays(-3))
                                   << "a daily interval of -3 days (1 or more is needed)";
    QTest::newRow("every 0 weeks") << ScheduleRule(R::fixed(start).everyXWeeks(0, {1}))
                                   << "a weekly interval of 0 weeks (1 or more is needed)";
    QTest::newRow("day 0 of the month")
        << ScheduleRule(R::fixed(start).dayOfEveryXMonths(0, 1)) << "day 0 of the month (1 to 31 is needed)";
    QTest::newRow("day 40 of the month") << ScheduleRule(R::fixed(start).dayOfEveryXMonths(40, 1))
                                         << "day 40 of the month (1 to 31 is needed)";
    QTest::newRow("day of every 0 months") << ScheduleRule(R::fixed(start).dayOfEveryXMonths(5, 0))
                                           << "a monthly interval of 0 months (1 or more is needed)";
    QTest::newRow("weekday of every -1 months")
        << ScheduleRule(R::fixed(start).weekdayOfEveryXMonths("First", "Monday", -1))
        << "a monthly interval of -1 months (1 or more is needed)";
}

void TestShowSchedulesForm::ruleThatNeverOccurs()
{
    QFETCH(ScheduleRule, rule);
    QFETCH(QString, reason);
    // Stored before the editor refused such values: listed last, marked, and it can be deleted.
    const int id = store(rule, LongAgo.addSecs(4));
    m_view->RefreshGrid();
    const auto *model = m_view->model();
    QCOMPARE(model->rowCount(), 6);
    const int row = model->rowOf(id);
    // A rule that never occurs takes the last row, 5 of 6.
    QCOMPARE(row, 5);
    QVERIFY(model->neverOccurs(row));
    QCOMPARE(cell(row, ScheduleDayModel::DayColumn), QStringLiteral("Never"));
    // With no occurrence there is no date to show.
    QVERIFY(cell(row, ScheduleDayModel::DateColumn).isEmpty());
    QCOMPARE(cell(row, ScheduleDayModel::DescriptionColumn), QStringLiteral("Never occurs: ") + reason);
    QCOMPARE(cell(row, ScheduleDayModel::MacroColumn), QStringLiteral("Macro 09:00:04"));

    // Edit shows the stored values for mending.
    clickRow(row);
    // Edit loads the stored values unchecked, shown by the editor's id label.
    QTest::mouseClick(m_view->EditExistingScheduleButton, Qt::LeftButton);
    QCOMPARE(m_editor->Scheduler_IDLabel->text(), QString::number(id));
    // Cancel closes the editor without saving.
    m_editor->CancelButton_Click();

    clickRow(model->rowOf(id));
    QTest::mouseClick(m_view->DeleteScheduleButton, Qt::LeftButton);
    // The delete question, the last box the site recorded, names the reason.
    QVERIFY(m_site->boxes().texts().last().contains(reason));
    QCOMPARE(
        m_site->value(QStringLiteral("SELECT COUNT(*) FROM Scheduler WHERE Scheduler_ID = ?"), {id}).toInt(),
        0);
    // rowOf gives -1 once the rule has no row.
    QCOMPARE(model->rowOf(id), -1);
}

void TestShowSchedulesForm::groupOfDates()
{
    using R = RuleBuilder;
    const int termDays = m_site->addGroup(QStringLiteral("Term Days"));
    // Group dates before, on and after today, up to 3 June.
    for (const QDate &date : {QDate(2024, 5, 20), QDate(2024, 5, 24), QDate(2024, 5, 28), QDate(2024, 6, 3)})
        m_site->addGroupDate(termDays, date);
    // From 22 May on, at 09:30: today (the 24th) and the 28th, not the 20th, not the start date.
    const int rule = store(R::fixed(R::at(2024, 5, 22, 9, 30)).groupDates(termDays), LongAgo.addSecs(4));
    m_view->RefreshGrid();
    const auto *model = m_view->model();
    QCOMPARE(model->rowCount(), 6);
    int rows = 0;
    for (int row = 0; row < model->rowCount(); ++row)
        rows += model->schedulerId(row) == rule ? 1 : 0;
    // The rule gets a single row, however many dates its group holds.
    QCOMPARE(rows, 1);
    const int row = model->rowOf(rule);
    QCOMPARE(cell(row, ScheduleDayModel::DateColumn), QStringLiteral("24/05/2024"));
    QCOMPARE(cell(row, ScheduleDayModel::TimeColumn), QStringLiteral("09:30"));
    QCOMPARE(cell(row, ScheduleDayModel::DescriptionColumn),
             QStringLiteral("On the dates of Term Days at 09:30:00, effective 22/05/2024 09:30:00"));
    // 09:30 is before 12:00:30, so today's occurrence is struck.
    QVERIFY(struck(row));

    // On Saturday 25 May the rule's next group date is 28 May.
    QTest::mouseClick(m_view->UpDown1Up, Qt::LeftButton);
    QCOMPARE(cell(model->rowOf(rule), ScheduleDayModel::DateColumn), QStringLiteral("28/05/2024"));
    // The engine's list from now on: the next date of the group.
    QCOMPARE(m_site
                 ->value(QStringLiteral("SELECT StartDateTime FROM ScheduleWorkspace WHERE Scheduler_ID = ?"),
                         {rule})
                 .toString(),
             QStringLiteral("2024-05-28T09:30:00"));
    // After the group's last date the rule has no row.
    m_view->ShowSchedulesforThisDateDTPicker->setDate(QDate(2024, 6, 4));
    QCOMPARE(model->rowOf(rule), -1);
}

void TestShowSchedulesForm::disableAndEnable()
{
    // Right after a refresh the button does nothing.
    QTest::mouseClick(m_view->DisableEnableSchedulebutton, Qt::LeftButton);
    // The button did nothing: the sum is still 1, only the rule stored disabled.
    QCOMPARE(m_site->value(QStringLiteral("SELECT SUM(Disabled) FROM Scheduler")).toInt(), 1);

    // Row 2 is the disabled rule, so the button offers to enable it.
    clickRow(2);
    QCOMPARE(m_view->DisableEnableSchedulebutton->text(), QStringLiteral("Enable this Schedule"));
    QTest::mouseClick(m_view->DisableEnableSchedulebutton, Qt::LeftButton);
    QCOMPARE(
        m_site->value(QStringLiteral("SELECT Disabled FROM Scheduler WHERE Scheduler_ID = ?"), {m_disabled})
            .toInt(),
        0);
    // Once enabled, the row takes the today colour again, and after the refresh the button goes
    // back to its neutral text.
    QCOMPARE(colour(2, ScheduleDayModel::TimeColumn), ScheduleDayModel::todayColour());
    QCOMPARE(m_view->DisableEnableSchedulebutton->text(), QStringLiteral("Enable/Disable"));

    // Row 0 is the enabled 11:00 rule, so the button offers to disable it.
    clickRow(0);
    QCOMPARE(m_view->DisableEnableSchedulebutton->text(), QStringLiteral("Disable this Schedule"));
    QTest::mouseClick(m_view->DisableEnableSchedulebutton, Qt::LeftButton);
    QCOMPARE(colour(0, ScheduleDayModel::TimeColumn), ScheduleDayModel::disabledColour());
}

void TestShowSchedulesForm::editAndCreate()
{
    clickRow(1);
    QTest::mouseClick(m_view->EditExistingScheduleButton, Qt::LeftButton);
    QVERIFY(m_editor->isVisible());
    QCOMPARE(m_editor->Scheduler_IDLabel->text(), QString::number(m_at13));
    // The editor shows the rule's time, 13:00.
    QCOMPARE(m_editor->SpecificTimeDTPicker->time(), QTime(13, 0));
    // Another selection in the view does not change the rule the editor edits.
    clickRow(0);
    // The editor keeps the rule it loaded, whatever is selected in the view afterwards.
    QCOMPARE(m_editor->Scheduler_IDLabel->text(), QString::number(m_at13));
    m_editor->CancelButton_Click();

    // A click on the background selects no rule: edit then opens a new one.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(m_view->selectedSchedule(), 0);
    QTest::mouseClick(m_view->EditExistingScheduleButton, Qt::LeftButton);
    // An empty id label means the editor opened for a new rule.
    QVERIFY(m_editor->Scheduler_IDLabel->text().isEmpty());
    m_editor->CancelButton_Click();

    QTest::mouseClick(m_view->CreateNewScheduleButton, Qt::LeftButton);
    QVERIFY(m_editor->isVisible());
    QVERIFY(m_editor->Scheduler_IDLabel->text().isEmpty());
}

void TestShowSchedulesForm::descriptionOfAStoredRule()
{
    // The text is compared exactly, with the two spaces before "at".
    QCOMPARE(ScheduleDescription::GetScheduleDescription(m_site->db(), m_monday),
             QStringLiteral("Every 1 week(s) on Monday  at 08:00:00, effective 01/05/2024 08:00:00"));
    // A rule without occurrence rows has no description.
    m_site->exec(QStringLiteral("DELETE FROM ScheduleWorkspace WHERE Scheduler_ID = ?"), {m_recent});
    QCOMPARE(ScheduleDescription::GetScheduleDescription(m_site->db(), m_recent), QString());
}

void TestShowSchedulesForm::reachableFromTheMenus()
{
    // The fixture's view, editor and runner are taken down first, so only the client window's own
    // scheduling windows are open; the site stays.
    m_view.reset();
    m_editor.reset();
    m_runner.reset();
    Vantorel window;
    // The menu actions are looked for only after a load that reports Loaded.
    QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
    auto *scheduler = window.findChild<QAction *>(QStringLiteral("Scheduler"));
    QVERIFY(scheduler && scheduler->isEnabled());
    // The toolbar key for the same command is enabled as well.
    QVERIFY(window.mainMenus()->toolbarKey(QStringLiteral("Scheduler"))->isEnabled());
    scheduler->trigger();
    // The view is the one the menu action opened, owned by the window's scheduling windows.
    ShowSchedulesForm *view = window.schedulingWindows()->schedulesForm();
    QVERIFY(view && view->isVisible());

    // A rule made in the editor takes effect at once: today's schedule holds its minute.
    QTest::mouseClick(view->CreateNewScheduleButton, Qt::LeftButton);
    SchedulerForm *editor = window.schedulingWindows()->editor();
    QVERIFY(editor->isVisible());
    // A macro and a time are chosen before Save; 16:45 is later than Now, so today's occurrence
    // shows.
    editor->MacroCombo->setCurrentIndex(1);
    editor->SpecificTimeDTPicker->setTime(QTime(16, 45));
    QTest::mouseClick(editor->SaveButton, Qt::LeftButton);
    QVERIFY(!editor->isVisible());
    // Once saved, the runner holds at least one start key.
    QVERIFY(window.scheduleRunner()->ScheduleStartKeys().size() >= 1);
    bool found = false;
    // The new rule's row is found by its time text, since its Scheduler_ID is not known here.
    for (int row = 0; row < view->model()->rowCount(); ++row)
        found = found || view->model()->index(row, ScheduleDayModel::TimeColumn).data().toString() == "16:45";
    QVERIFY(found);

    // The trigger editor: a saved trigger is fired from then on.
    auto *events = window.findChild<QAction *>(QStringLiteral("Events"));
    QVERIFY(events && events->isEnabled());
    events->trigger();
    EventsForm *form = window.schedulingWindows()->eventsForm();
    QVERIFY(form && form->isVisible());
    // A new event name is typed, and area, preset and macro are chosen in the combos.
    form->eventcombo->setEditText(QStringLiteral("Hall to Medium"));
    form->AreaCombo->setCurrentIndex(2);
    form->PresetCombo->setCurrentIndex(1);
    form->MacroCombo->setCurrentIndex(0);
    QTest::mouseClick(form->OkButton, Qt::LeftButton);
    // After OK, the macro runtime's triggers hold a macro for that area and preset event.
    QVERIFY(!window.macroRuntime()->triggers().AreaPresetEventMacro(2, 2).isEmpty());
}

// The scheduling windows read the runner and the database their wiring was given: they go with
// the wiring, while their owner stays.
void TestShowSchedulesForm::windowsGoWithTheirWiring()
{
    // A plain widget owns the wiring, and it outlives it to the end of the case.
    QWidget owner;
    // The database is handed over as a function, so each read fetches the site's database at that
    // moment.
    auto *windows = new SchedulingWindows([this] { return m_site->db(); }, *m_runner, &owner);
    windows->showSchedules();
    windows->showEvents();
    // Each QPointer turns null when its form is destroyed, which the check after the delete relies
    // on.
    const QPointer<ShowSchedulesForm> view = windows->schedulesForm();
    const QPointer<SchedulerForm> editor = windows->editor();
    const QPointer<EventsForm> events = windows->eventsForm();
    QVERIFY(view && editor && events);
    // Deleting the wiring destroys all three forms, even though their owner still lives.
    delete windows;
    QVERIFY(!view && !editor && !events);
}

// QTEST_MAIN creates the application and runs every slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestShowSchedulesForm)
#include "tst_showschedulesform.moc"
