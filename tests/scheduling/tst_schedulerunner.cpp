/*
 * Exercises ScheduleRunner on a fake Clock, with no event loop. init builds a configuration site
 * and a read-write database at ConfigDatabase::path(), and hands the runner that connection. It
 * records every macro start through setRunMacro and every monitor line through the monitorLine
 * signal into m_started and m_lines. The helpers insert Macros and Scheduler rows straight into
 * that connection. tickUntil then plays the runner's timer by advancing the fake clock by the
 * interval the runner armed and calling the timer slot by hand, while tickAt jumps to one reading
 * for a single late tick. cleanup tears down in reverse order and drops the fake clock, so every
 * test starts from the same reading.
 */
#include "clock.h"
#include "configdatabase.h"
#include "configsite.h"
#include "daylightsavingsmodule.h"
#include "scheduleminutetick.h"
#include "schedulerunner.h"
#include "sqlitedatabase.h"
#include "wallclock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// The running schedule: the daily load over the configuration database, the minute tick and its
// re-arm rule, midnight, missed minutes, repeated loads and daylight-saving changes, all on the
// fake clock with the macro queue recording.
class TestScheduleRunner : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tickRearmsForTenSecondsPastTheMinute_data();
    void tickRearmsForTenSecondsPastTheMinute();
    void startKey();
    void macroStartsAtItsMinute();
    void dayIsRebuiltWithoutATickAtMidnight();
    void missedMinuteIsCaughtUpOnce_data();
    void missedMinuteIsCaughtUpOnce();
    void repeatedLoadInTheMinuteStartsNothingTwice();
    void acrossDaylightSavingChange_data();
    void acrossDaylightSavingChange();
    void exceptionDatesAreSkipped();
    void failingRulesAreSkippedWithAWarning();
    void databaseFailureKeepsTheLastLoad();

private:
    // One macro start as the run-macro callback saw it, so tests can check both which macro ran
    // and on which tick.
    struct Started
    {
        QString macro;
        QDateTime at; // reading
    };

    // The clock at a reading of the local zone (not one the clock shows twice).
    static void setClock(const QDateTime &reading) { Clock::setFake(local(reading)); }
    // Rebuilds the reading from its date and time alone, dropping any zone or offset it carried,
    // so the fake clock is always set to a local-time QDateTime.
    static QDateTime local(const QDateTime &reading) { return QDateTime(reading.date(), reading.time()); }
    // Started macro names in the order the runner called the callback.
    QStringList startedMacros() const;
    // Returns the new Macro_ID from lastInsertId; an SQL error ends the whole run through qFatal
    // rather than failing one test.
    int addMacro(const QString &name);
    // A rule at a fixed time of day: every `everyXDays` days from `start`, or once when 0.
    int addRule(int macro, const QDateTime &start, int everyXDays = 1);
    void exec(const QString &sql);
    // Lets the timer fire as it is armed until the clock reaches `end`.
    void tickUntil(const QDateTime &end);
    // One tick at the given reading, whatever interval the runner had armed; used to model a late
    // or busy timer.
    void tickAt(const QDateTime &reading);
    // Comments of the monitor lines whose origin matches exactly, in the order they were emitted.
    QStringList linesOf(const QString &origin) const;
    // Occurrence minutes now stored in ScheduleWorkspace, earliest first.
    QList<QDateTime> workspaceMinutes();

    // Reset last in cleanup, after the runner and the database opened at its configuration path.
    std::unique_ptr<ConfigSite> m_site;
    std::unique_ptr<SqliteDatabase> m_db;
    std::unique_ptr<ScheduleRunner> m_runner;
    // Filled only by the run-macro callback set in init.
    QList<Started> m_started;
    // Each pair is (origin, comment) from one monitorLine emission; linesOf filters on the origin.
    QList<QPair<QString, QString>> m_lines;
};

namespace {

// Seconds default to 0, so at(..., 18, 5) is the start of the 18:05 minute, while a tick in that
// minute comes at 18:05:10.
QDateTime at(int y, int m, int d, int h, int min, int s = 0)
{
    return WallClock::of(QDate(y, m, d), QTime(h, min, s));
}

} // namespace

// Runs before every test function; the fake clock is set first, before any object below is built.
void TestScheduleRunner::init()
{
    Clock::setFake(QDateTime(QDate(2024, 5, 24), QTime(12, 0)));
    m_site = std::make_unique<ConfigSite>();
    QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
    m_db = std::make_unique<SqliteDatabase>(ConfigDatabase::path(), SqliteDatabase::Mode::ReadWrite);
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
    m_runner = std::make_unique<ScheduleRunner>();
    // The runner reads through the same connection the helpers write to, so rows added by addRule
    // are seen by its next load.
    m_runner->setDatabase(m_db->db());
    // The start time is taken from WallClock::now(), so it is the fake clock's reading at the tick
    // that started the macro.
    m_runner->setRunMacro([this](const QString &name) { m_started.append({name, WallClock::now()}); });
    connect(m_runner.get(), &ScheduleRunner::monitorLine, this,
            [this](const QString &origin, const QString &comment) {
                m_lines.append({origin, comment});
            });
    // The test object lives through all test functions, so the previous test's records are dropped
    // here.
    m_started.clear();
    m_lines.clear();
}

void TestScheduleRunner::cleanup()
{
    // The runner was handed this database's connection, so it goes first, then the database, then
    // the site.
    m_runner.reset();
    m_db.reset();
    m_site.reset();
    // Without this the next init would still begin from the last test's clock, not its own
    // reading.
    Clock::clearFake();
}

int TestScheduleRunner::addMacro(const QString &name)
{
    QSqlQuery q(m_db->db());
    q.prepare(QStringLiteral("INSERT INTO Macros (Macro) VALUES (?)"));
    q.addBindValue(name);
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
    return q.lastInsertId().toInt();
}

// Writes StartDate as full date-time text and StartTime as HH:mm with a zero Hours offset; a start
// at 18:05 gives StartTime '18:05' and a StartDate ending T18:05:00. RecurringDaily is 1 for any
// non-zero everyXDays and 0 for a one-off, and D1_EveryXdays always stores the count.
int TestScheduleRunner::addRule(int macro, const QDateTime &start, int everyXDays)
{
    QSqlQuery q(m_db->db());
    q.prepare(QStringLiteral("INSERT INTO Scheduler (Macro_ID, StartDate, StartTime, Hours, RecurringDaily, "
                             "D1_EveryXdays) VALUES (?, ?, ?, '00:00', ?, ?)"));
    q.addBindValue(macro);
    q.addBindValue(start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    q.addBindValue(start.toString(QStringLiteral("HH:mm")));
    q.addBindValue(everyXDays != 0 ? 1 : 0);
    q.addBindValue(everyXDays);
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
    return q.lastInsertId().toInt();
}

// QVERIFY2 returns from this helper only: the test is marked failed but its caller keeps running.
void TestScheduleRunner::exec(const QString &sql)
{
    QSqlQuery q(m_db->db());
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
}

// Stops before a tick that would fall after end, so a tick landing exactly on end still fires.
// After a tick at 08:00:37 the armed interval is 33000 ms, so the next call lands on 08:01:10, and
// from there each re-arm is 60000 ms to the next minute's :10.
void TestScheduleRunner::tickUntil(const QDateTime &end)
{
    for (;;) {
        const qint64 interval = m_runner->CheckforEventsTimer().interval();
        // The runner must keep its timer armed after every tick; a stopped timer fails the test
        // here.
        QVERIFY(m_runner->CheckforEventsTimer().isActive());
        if (Clock::now().addMSecs(interval) > local(end))
            return;
        Clock::advance(interval);
        m_runner->CheckforEventsTimer_Timer();
    }
}

void TestScheduleRunner::tickAt(const QDateTime &reading)
{
    Clock::setFake(local(reading));
    m_runner->CheckforEventsTimer_Timer();
}

QStringList TestScheduleRunner::startedMacros() const
{
    QStringList out;
    for (const Started &s : m_started)
        out << s.macro;
    return out;
}

QStringList TestScheduleRunner::linesOf(const QString &origin) const
{
    QStringList out;
    for (const auto &[o, comment] : m_lines) {
        if (o == origin)
            out << comment;
    }
    return out;
}

// Each stored StartDateTime is parsed as ISO text and turned into a wall-clock reading, so it
// compares directly with at(). The query's success is not checked: a missing table gives an empty
// list.
QList<QDateTime> TestScheduleRunner::workspaceMinutes()
{
    QList<QDateTime> out;
    QSqlQuery q(m_db->db());
    q.exec(QStringLiteral("SELECT StartDateTime FROM ScheduleWorkspace ORDER BY StartDateTime"));
    while (q.next())
        out << WallClock::of(QDateTime::fromString(q.value(0).toString(), Qt::ISODate));
    return out;
}

// The expected interval is (70 − second) × 1000 ms, which always lands 10 s past the next minute:
// 37 gives 33000, 59 gives 11000, and 0 gives 70000 rather than 10000, so 08:00:10 of the same
// minute is skipped.
void TestScheduleRunner::tickRearmsForTenSecondsPastTheMinute_data()
{
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("interval");
    QTest::newRow("08:00:37") << 37 << 33000;
    QTest::newRow("08:00:03") << 3 << 67000;
    QTest::newRow("08:00:59") << 59 << 11000;
    QTest::newRow("08:00:00") << 0 << 70000;
}

void TestScheduleRunner::tickRearmsForTenSecondsPastTheMinute()
{
    QFETCH(int, second);
    QFETCH(int, interval);
    // No start() here: a bare tick re-arms the timer on its own.
    tickAt(at(2024, 5, 24, 8, 0, second));
    QCOMPARE(m_runner->CheckforEventsTimer().interval(), interval);
    QVERIFY(m_runner->CheckforEventsTimer().isActive());
    // Wherever in its minute a tick comes, the next comes at 08:01:10.
    QCOMPARE(WallClock::now().addMSecs(interval), at(2024, 5, 24, 8, 1, 10));
}

// The key is two-digit year, month, day, hour and minute with the seconds dropped, so 18:05:42
// gives a key ending 1805.
void TestScheduleRunner::startKey()
{
    QCOMPARE(ScheduleMinuteTick::startKey(at(2024, 5, 24, 18, 5, 42)), QStringLiteral("2405241805"));
    QCOMPARE(ScheduleMinuteTick::startKey(at(2009, 1, 2, 0, 0)), QStringLiteral("0901020000"));
}

// Five rules, two of them at 18:05: a daily rule, a one-off today, a disabled rule, a rule whose
// macro is then deleted, and a daily 18:30 rule. The disabled rule and the rule with the deleted
// macro never start and raise no warning.
void TestScheduleRunner::macroStartsAtItsMinute()
{
    const int lights = addMacro(QStringLiteral("Lights On"));
    const int blinds = addMacro(QStringLiteral("Blinds Down"));
    const int disabled = addMacro(QStringLiteral("Disabled One"));
    const int gone = addMacro(QStringLiteral("Deleted Macro"));
    addRule(lights, at(2024, 5, 1, 18, 5));
    addRule(blinds, at(2024, 5, 24, 18, 5), 0); // once, today
    const int off = addRule(disabled, at(2024, 5, 1, 18, 5));
    addRule(gone, at(2024, 5, 1, 18, 5));
    addRule(lights, at(2024, 5, 1, 18, 30));
    exec(QStringLiteral("UPDATE Scheduler SET Disabled = 1 WHERE Scheduler_ID = %1").arg(off));
    exec(QStringLiteral("DELETE FROM Macros WHERE Macro_ID = %1").arg(gone));

    setClock(at(2024, 5, 24, 18, 0, 30));
    m_runner->start();
    // start() arms its own first interval instead of the minute re-arm.
    QCOMPARE(m_runner->CheckforEventsTimer().interval(), ScheduleMinuteTick::FirstIntervalMs);
    QVERIFY(m_runner->ScheduleStartKeys().contains(QStringLiteral("2405241805")));
    QVERIFY(m_runner->ScheduleStartKeys().contains(QStringLiteral("2405241830")));
    QVERIFY(m_started.isEmpty());

    // Ticks at 18:01:10 through 18:04:10 start nothing.
    tickUntil(at(2024, 5, 24, 18, 4, 59));
    QVERIFY(m_started.isEmpty());
    QVERIFY(linesOf(QStringLiteral("Scheduler")).isEmpty());

    tickUntil(at(2024, 5, 24, 18, 29, 0));
    QStringList both = startedMacros();
    both.sort();
    QCOMPARE(both, (QStringList{QStringLiteral("Blinds Down"), QStringLiteral("Lights On")}));
    // The first start came on the 18:05:10 tick, ten seconds into the rule's minute.
    QCOMPARE(m_started.at(0).at, at(2024, 5, 24, 18, 5, 10));
    // One line for the minute, however many macros it starts.
    QCOMPARE(linesOf(QStringLiteral("Scheduler")), QStringList{QStringLiteral("Scheduled Event started!")});

    tickUntil(at(2024, 5, 24, 18, 31, 0));
    // The third start is the daily 18:30 rule on its :10 tick; the disabled rule and the rule with
    // the deleted macro added none.
    QCOMPARE(m_started.size(), 3);
    QCOMPARE(m_started.at(2).at, at(2024, 5, 24, 18, 30, 10));
    QVERIFY(linesOf(QStringLiteral("Warning **")).isEmpty());
}

void TestScheduleRunner::dayIsRebuiltWithoutATickAtMidnight()
{
    const int early = addMacro(QStringLiteral("Midnight"));
    const int morning = addMacro(QStringLiteral("Morning"));
    const int late = addMacro(QStringLiteral("Late"));
    addRule(early, at(2024, 5, 1, 0, 0));
    addRule(morning, at(2024, 5, 1, 7, 0));
    addRule(late, at(2024, 5, 1, 23, 59));

    setClock(at(2024, 5, 24, 23, 58, 30));
    m_runner->start();
    // One tick before midnight confirms the load is still for the first day.
    tickUntil(at(2024, 5, 24, 23, 58, 40));
    QCOMPARE(m_runner->loadedDate(), QDate(2024, 5, 24));

    // Busy over midnight: the next tick comes at 00:01:40, after the ticks of 23:59 and 00:00.
    tickAt(at(2024, 5, 25, 0, 1, 40));
    // This single late tick found the date changed and reloaded for the new day.
    QCOMPARE(m_runner->loadedDate(), QDate(2024, 5, 25));
    // After the reload the workspace holds only the new day's three minutes; the old day's 23:59
    // is gone.
    QCOMPARE(workspaceMinutes(),
             (QList<QDateTime>{at(2024, 5, 25, 0, 0), at(2024, 5, 25, 7, 0), at(2024, 5, 25, 23, 59)}));
    QVERIFY(m_runner->ScheduleStartKeys().contains(QStringLiteral("2405250700")));
    // Both missed minutes start, each once: the old day's 23:59 from that day's rebuild (its key
    // gives the line), the new day's 00:00 from the new day's (the midnight load writes no line).
    QCOMPARE(startedMacros(), (QStringList{"Late", "Midnight"}));
    QCOMPARE(linesOf(QStringLiteral("Scheduler")), QStringList{QStringLiteral("Scheduled Event started!")});

    // The first ordinary tick after the jump re-armed normally, so 07:00 starts on its :10 tick.
    tickUntil(at(2024, 5, 25, 7, 1, 0));
    QCOMPARE(startedMacros(), (QStringList{"Late", "Midnight", "Morning"}));
    QCOMPARE(m_started.at(2).at, at(2024, 5, 25, 7, 0, 10));
}

// The rule is at 08:02 and its own tick would be 08:02:10; a late tick up to 08:07:59 still starts
// it once, while one at 08:08:10 starts nothing.
void TestScheduleRunner::missedMinuteIsCaughtUpOnce_data()
{
    QTest::addColumn<QDateTime>("lateTick");
    QTest::addColumn<int>("starts");
    QTest::newRow("a minute late") << at(2024, 5, 24, 8, 3, 40) << 1;
    QTest::newRow("five minutes late") << at(2024, 5, 24, 8, 7, 59) << 1;
    QTest::newRow("six minutes late") << at(2024, 5, 24, 8, 8, 10) << 0;
}

void TestScheduleRunner::missedMinuteIsCaughtUpOnce()
{
    QFETCH(QDateTime, lateTick);
    QFETCH(int, starts);
    addRule(addMacro(QStringLiteral("Lights On")), at(2024, 5, 1, 8, 2));

    setClock(at(2024, 5, 24, 8, 0, 30));
    m_runner->start();
    // The last regular tick here is 08:01:10, since the next armed one, 08:02:10, is past the end.
    tickUntil(at(2024, 5, 24, 8, 1, 30));
    tickAt(lateTick); // the client was busy through 08:02
    QCOMPARE(m_started.size(), starts);
    if (starts)
        QCOMPARE(m_started.at(0).at, lateTick);
    // Fifteen more minutes of regular ticks never start it again, and in the last row never start
    // it at all.
    tickUntil(at(2024, 5, 24, 8, 20, 0));
    QCOMPARE(m_started.size(), starts);
}

void TestScheduleRunner::repeatedLoadInTheMinuteStartsNothingTwice()
{
    const int lights = addMacro(QStringLiteral("Lights On"));
    addRule(lights, at(2024, 5, 1, 8, 0));

    // Started within the occurrence's minute: the start-up load starts it.
    setClock(at(2024, 5, 24, 8, 0, 30));
    m_runner->start();
    // The start-up load itself ran the macro, before any tick, because start came within the 08:00
    // minute.
    QCOMPARE(m_started.size(), 1);
    // The first tick (after 5 s) and a save in the editor within the minute start it no more.
    tickUntil(at(2024, 5, 24, 8, 0, 40));
    // A second load within the same minute, as after a save in the editor.
    setClock(at(2024, 5, 24, 8, 0, 50));
    m_runner->LoadTodaysSchedule();
    QCOMPARE(m_started.size(), 1);

    // A rule saved within its own minute starts then, once.
    addRule(addMacro(QStringLiteral("Blinds Down")), at(2024, 5, 24, 8, 0), 0);
    setClock(at(2024, 5, 24, 8, 0, 55));
    // Two loads in a row at 08:00:55 for the new one-off rule still give it a single start.
    m_runner->LoadTodaysSchedule();
    m_runner->LoadTodaysSchedule();
    tickUntil(at(2024, 5, 24, 8, 5, 0));
    // The later ticks through 08:04:10 start neither rule again.
    QCOMPARE(m_started.size(), 2);
    QCOMPARE(m_started.at(1).macro, QStringLiteral("Blinds Down"));
}

void TestScheduleRunner::acrossDaylightSavingChange_data()
{
    QTest::addColumn<bool>("springForward");
    QTest::newRow("clock goes forward") << true;
    QTest::newRow("clock goes back") << false;
}

void TestScheduleRunner::acrossDaylightSavingChange()
{
    // The zone of the test run (Europe/London, Australia/Sydney, Australia/Lord_Howe): its changes
    // of 2024, the reading before each change and the size of the shift.
    QFETCH(bool, springForward);
    DayLightSavingsModule zone;
    zone.GetDaylightSavingDates(2024);
    if (!zone.DstStartDate().isValid())
        QSKIP("the zone of this run has no daylight saving");
    // The bias is in minutes, so a 60-minute bias gives a shift of 3600 s and a 30-minute one 1800
    // s.
    const int shift = std::abs(zone.GetDaylightBias()) * 60;
    const QDateTime change = springForward ? zone.DstStartDate() : zone.DstEndDate();
    const int lights = addMacro(QStringLiteral("Lights On"));
    const int blinds = addMacro(QStringLiteral("Blinds Down"));

    QList<QDateTime> expected;
    if (springForward) {
        // A time the clock skips comes as the clock moves on; the first time after the gap keeps its
        // place.
        addRule(lights, WallClock::of(QDate(2024, 1, 1), change.addSecs(15 * 60).time()));
        addRule(blinds, WallClock::of(QDate(2024, 1, 1), change.addSecs(shift + 30 * 60).time()));
        expected << change.addSecs(shift + 15 * 60) << change.addSecs(shift + 30 * 60);
    } else {
        // A time the clock shows twice starts once.
        addRule(lights, WallClock::of(QDate(2024, 1, 1), change.addSecs(-15 * 60).time()));
        addRule(blinds, WallClock::of(QDate(2024, 1, 1), change.addSecs(30 * 60).time()));
        expected << change.addSecs(-15 * 60) << change.addSecs(30 * 60);
    }

    // Starts three hours before the change, 30 s into that minute, and ticks until three hours
    // after it, so both rules' minutes are covered.
    setClock(change.addSecs(-3 * 3600).addSecs(30));
    m_runner->start();
    tickUntil(change.addSecs(3 * 3600));
    QCOMPARE(m_started.size(), 2);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(ScheduleMinuteTick::minuteOf(m_started.at(i).at), expected.at(i));
}

// Exception group 4 holds today and tomorrow. The 09:00 rule tied to it has its workspace row two
// days on, after both dates, and only the 10:00 rule starts today.
void TestScheduleRunner::exceptionDatesAreSkipped()
{
    exec(QStringLiteral(
        "INSERT INTO ScheduleGroups (ScheduleGroup_ID, ScheduleGroup) VALUES (4, 'Holidays')"));
    exec(QStringLiteral(
        "INSERT INTO ScheduleGroupDates (ScheduleGroup_ID, ScheduleGroupDate) VALUES (4, '2024-05-24'),"
        " (4, '2024-05-25')"));
    const int lights = addMacro(QStringLiteral("Lights On"));
    const int holiday = addRule(lights, at(2024, 5, 1, 9, 0));
    addRule(lights, at(2024, 5, 1, 10, 0));
    exec(QStringLiteral("UPDATE Scheduler SET ExceptionsGroup_ID = 4 WHERE Scheduler_ID = %1").arg(holiday));

    setClock(at(2024, 5, 24, 8, 0, 30));
    m_runner->start();
    QCOMPARE(workspaceMinutes(), (QList<QDateTime>{at(2024, 5, 24, 10, 0), at(2024, 5, 26, 9, 0)}));
    tickUntil(at(2024, 5, 24, 10, 1, 0));
    QCOMPARE(m_started.size(), 1);
    QCOMPARE(m_started.at(0).at, at(2024, 5, 24, 10, 0, 10));
}

void TestScheduleRunner::failingRulesAreSkippedWithAWarning()
{
    // The site far north: on midsummer's day the sun does not set.
    exec(QStringLiteral("UPDATE Config SET Latitude = 78.2, Longitude = -15.6"));
    const int lights = addMacro(QStringLiteral("Lights On"));
    addRule(lights, at(2024, 6, 1, 9, 0));
    // A duplicate of the good rule whose StartDate is then made unparseable.
    const int unreadable = addRule(lights, at(2024, 6, 1, 9, 0));
    exec(QStringLiteral("UPDATE Scheduler SET StartDate = 'soon' WHERE Scheduler_ID = %1").arg(unreadable));
    // A sunset-relative rule with no fixed StartTime.
    const int polar = addRule(lights, at(2024, 6, 1, 0, 0));
    exec(QStringLiteral("UPDATE Scheduler SET StartTime = NULL, Sunset = 1 WHERE Scheduler_ID = %1")
             .arg(polar));

    setClock(at(2024, 6, 21, 8, 0, 30));
    m_runner->start();
    QCOMPARE(m_runner->sun().latitude(), 78.2f);
    const QStringList warnings = linesOf(QStringLiteral("Warning **"));
    // Exactly two warnings, unreadable rule first, then the polar one; each names its
    // Scheduler_ID.
    QCOMPARE(warnings.size(), 2);
    QVERIFY2(warnings.at(0).startsWith(QStringLiteral("Schedule %1 ").arg(unreadable)),
             qPrintable(warnings.at(0)));
    QVERIFY2(warnings.at(1).startsWith(QStringLiteral("Schedule %1 ").arg(polar)),
             qPrintable(warnings.at(1)));
    QVERIFY(warnings.at(1).contains(QStringLiteral("polar")));
    // Only the good rule's minute is stored; the two failing rules add no rows.
    QCOMPARE(workspaceMinutes(), QList<QDateTime>{at(2024, 6, 21, 9, 0)});

    // The rebuild at 09:00 starts the good rule and does not repeat the day's warnings.
    tickUntil(at(2024, 6, 21, 9, 1, 0));
    QCOMPARE(m_started.size(), 1);
    // The warning count is unchanged after the 09:00 rebuild.
    QCOMPARE(linesOf(QStringLiteral("Warning **")).size(), 2);
}

void TestScheduleRunner::databaseFailureKeepsTheLastLoad()
{
    addRule(addMacro(QStringLiteral("Lights On")), at(2024, 5, 1, 8, 2));
    setClock(at(2024, 5, 24, 8, 0, 30));
    m_runner->start();

    // Dropping the table makes every later rebuild fail.
    exec(QStringLiteral("DROP TABLE ScheduleWorkspace"));
    tickUntil(at(2024, 5, 24, 8, 3, 0));
    // Several ticks fail to rebuild, but the error line is written just once.
    QCOMPARE(linesOf(QStringLiteral("ERROR ***")).size(), 1);
    QVERIFY(linesOf(QStringLiteral("ERROR ***"))
                .at(0)
                .startsWith(QStringLiteral("The schedule workspace could not be rebuilt")));
    // The 08:02 start still happens from the keys of the last good load.
    QCOMPARE(m_started.size(), 1);
    QCOMPARE(m_started.at(0).macro, QStringLiteral("Lights On"));
}

QTEST_GUILESS_MAIN(TestScheduleRunner)
#include "tst_schedulerunner.moc"
