// Times the rebuild of the occurrence workspace for 10,000 rules of mixed kinds (fixed times and
// sun times, some with an exceptions group) at a site with daylight saving, and prints the time
// per rule (median and spread over the rounds): first the computation alone, then the client's
// whole daily load over a configuration database (ScheduleRunner::LoadTodaysSchedule, as the
// client runs it at midnight and at a minute that starts a macro), as a ratio to its goal of 50 ms
// for 10,000 rules, with the machine's load average before and after.
#include "benchrounds.h"
#include "clock.h"
#include "configdatabase.h"
#include "datetext.h"
#include "daylightsavingsmodule.h"
#include "schedulecalculator.h"
#include "schedulenames.h"
#include "schedulerunner.h"
#include "sqlitedatabase.h"
#include "sunrisesunset.h"
#include "wallclock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <ctime>

namespace {

// Builds rule i from its index alone, so every run gets the same mix: start dates spread over 700
// days from 2023-01-01, a third tied to sunrise or sunset and the rest at a fixed time, every
// fifth in exceptions group 1, and the recurrence chosen by i % 9.
ScheduleRule mixedRule(int i)
{
    ScheduleRule rule;
    rule.Scheduler_ID = i + 1;
    const QDate start = QDate(2023, 1, 1).addDays(i % 700);
    // Inside this branch i % 3 is 0, so the offset always has hour 0 and only its minutes vary: i
    // = 6 gives 00:42 (6 * 7 = 42), Sunset true because 6 is even, Before false because 6 % 4 is
    // 2.
    if (i % 3 == 0) { // a third relative to sunrise or sunset
        rule.StartDate = WallClock::of(start);
        rule.Sunset = i % 2 == 0;
        rule.Before = i % 4 == 0;
        rule.Hours = QTime(i % 3, (i * 7) % 60);
    } else {
        // For i = 7 the time is 07:31 (7 * 13 = 91, 91 % 60 = 31), and the start date carries that
        // same time.
        rule.StartTime = QTime(i % 24, (i * 13) % 60);
        rule.StartDate = WallClock::of(start, rule.StartTime);
    }
    // Group 1 is the holiday group that fillDatabase writes and that the lookup in main answers
    // for.
    if (i % 5 == 0)
        rule.ExceptionsGroup_ID = 1;
    // Nine cases cover one-off, three daily, one weekly, two monthly and two yearly forms, so
    // about a ninth of the rules take each form.
    switch (i % 9) {
    case 0:
        break; // one-off
    case 1:
        rule.RecurringDaily = true;
        rule.D1_EveryXDays = 1 + i % 10;
        break;
    case 2:
        rule.RecurringDaily = true;
        rule.D2_EveryWeekDay = true;
        break;
    case 3:
        rule.RecurringDaily = true;
        rule.D3_EveryWeekEndDay = true;
        break;
    case 4:
        rule.RecurringWeekly = true;
        rule.W_EveryXWeeks = 1 + i % 4;
        rule.W_Mon = i % 2 == 0;
        rule.W_Thurs = true;
        break;
    case 5:
        rule.RecurringMonthly = true;
        rule.M1_EveryWhatDay = 1 + i % 31;
        rule.M1_OfEveryXMonths = 1 + i % 6;
        break;
    case 6:
        rule.RecurringMonthly = true;
        // Monthly and yearly ordinals, weekdays and months are filled as names from ScheduleNames,
        // not as numbers.
        rule.M2_TheWhatDay = ScheduleNames::ordinalName(1 + i % 5);
        rule.M2_OfEveryWhatDay = ScheduleNames::weekdayName(1 + i % 7);
        rule.M2_OfEveryXMonths = 1 + i % 3;
        break;
    case 7:
        rule.RecurringYearly = true;
        rule.Y1_EveryWhatDay = 1 + i % 28;
        rule.Y1_OfEveryNameofMonth = ScheduleNames::monthName(1 + i % 12);
        break;
    default:
        rule.RecurringYearly = true;
        rule.Y2_TheFirstSecondThirdFourthLast = ScheduleNames::ordinalName(1 + i % 5);
        rule.Y2_DayofWeek = ScheduleNames::weekdayName(1 + i % 7);
        rule.Y2_OfEveryNameofMonth = ScheduleNames::monthName(1 + i % 12);
        break;
    }
    return rule;
}

// A valid time is written as HH:mm text (7:31 becomes "07:31"); an invalid one becomes a null of
// string type.
QVariant timeText(const QTime &time)
{
    return time.isValid() ? QVariant(time.toString(QStringLiteral("HH:mm")))
                          : QVariant(QMetaType::fromType<QString>());
}

// An empty optional becomes a null string value; a present one its text.
QVariant textOrNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant(QMetaType::fromType<QString>());
}

// Writes the rules, a macro and the holiday group into a blank configuration database.
bool fillDatabase(const QSqlDatabase &db, const QList<ScheduleRule> &rules, const QSet<QDate> &holidays)
{
    // The copy of the handle shares the query's connection, so the transaction it opens and
    // commits covers every insert below.
    QSqlDatabase writer = db;
    QSqlQuery q(db);
    writer.transaction();
    // Once ok is false, the && skips every later exec, but the loops still run to the end.
    bool ok = q.exec(QStringLiteral("INSERT INTO Macros (Macro_ID, Macro) VALUES (1, 'Lights On')")) &&
              q.exec(QStringLiteral(
                  "INSERT INTO ScheduleGroups (ScheduleGroup_ID, ScheduleGroup) VALUES (1, 'Holidays')"));
    for (const QDate &date : holidays) {
        // Each holiday date is bound to its own prepared insert.
        q.prepare(QStringLiteral(
            "INSERT INTO ScheduleGroupDates (ScheduleGroup_ID, ScheduleGroupDate) VALUES (1, ?)"));
        q.addBindValue(date.toString(Qt::ISODate));
        ok = ok && q.exec();
    }
    // Macro_ID is fixed at 1, the macro inserted above; the values below bind to the placeholders
    // by position.
    q.prepare(QStringLiteral(
        "INSERT INTO Scheduler (Scheduler_ID, Macro_ID, StartDate, StartTime, Hours, Before, Sunset, "
        "RecurringDaily,"
        " D1_EveryXdays, D2_EveryWeekDay, D3_EveryWeekEndDay, RecurringWeekly, W_EveryXweeks, W_Mon, W_Thurs,"
        " RecurringMonthly, M1_EveryWhatDay, M1_OfEveryXmonths, M2_TheWhatDay, M2_OfEveryWhatDay, "
        "M2_OfEveryXmonths,"
        " RecurringYearly, Y1_EveryWhatDay, Y1_OfEveryNameofMonth, Y2_TheFirstSecondThirdFourthLast, "
        "Y2_DayOfWeek,"
        " Y2_OfEveryNameofMonth, ExceptionsGroup_ID)"
        " VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const ScheduleRule &r : rules) {
        // The order of this list must follow the INSERT's column list, because bindValue below
        // uses positions 0 upwards; a rule without exceptions group (ID 0) gets a null of int
        // type.
        const QVariantList values{r.Scheduler_ID,
                                  DateText::iso(r.StartDate),
                                  timeText(r.StartTime),
                                  timeText(r.Hours),
                                  r.Before,
                                  r.Sunset,
                                  r.RecurringDaily,
                                  r.D1_EveryXDays,
                                  r.D2_EveryWeekDay,
                                  r.D3_EveryWeekEndDay,
                                  r.RecurringWeekly,
                                  r.W_EveryXWeeks,
                                  r.W_Mon,
                                  r.W_Thurs,
                                  r.RecurringMonthly,
                                  r.M1_EveryWhatDay,
                                  r.M1_OfEveryXMonths,
                                  textOrNull(r.M2_TheWhatDay),
                                  r.M2_OfEveryWhatDay,
                                  r.M2_OfEveryXMonths,
                                  r.RecurringYearly,
                                  r.Y1_EveryWhatDay,
                                  r.Y1_OfEveryNameofMonth,
                                  textOrNull(r.Y2_TheFirstSecondThirdFourthLast),
                                  r.Y2_DayofWeek,
                                  r.Y2_OfEveryNameofMonth,
                                  r.ExceptionsGroup_ID ? QVariant(r.ExceptionsGroup_ID)
                                                       : QVariant(QMetaType::fromType<int>())};
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        // Only the first failing row prints its error; after it ok is false and the remaining rows
        // are not executed.
        if (ok && !q.exec()) {
            QTextStream(stderr) << q.lastError().text() << "\n";
            ok = false;
        }
    }
    // commit runs before ok is tested, so the transaction is closed even after a failed insert;
    // true only when the commit and every insert succeeded.
    return writer.commit() && ok;
}

// The daily load of the running client over a database of the same rules; prints its time.
constexpr double GoalMs = 50;

// CPU time of the calling thread alone, in milliseconds: 1 s and 500,000,000 ns give 1500 ms; time
// spent waiting or descheduled is not counted.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
// Returns the exit code for main: 1 when the database cannot be created, opened or filled,
// otherwise 0.
int timeDailyLoad(const QList<ScheduleRule> &rules, const QSet<QDate> &holidays, int rounds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vantorel.db"));
    QString error;
    if (!ConfigDatabase::createBlank(path, &error)) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    SqliteDatabase db(path, SqliteDatabase::Mode::ReadWrite);
    if (!db.isOpen() || !fillDatabase(db.db(), rules, holidays))
        return 1;

    // Same time zone as the daylight module in main, so both timings work at one site.
    ScheduleRunner runner{QTimeZone("Australia/Sydney")};
    runner.setDatabase(db.db());
    qsizetype warnings = 0;
    // Every monitor line emitted during the loads is only counted and printed as a number.
    QObject::connect(&runner, &ScheduleRunner::monitorLine, [&warnings] { ++warnings; });

    // The load as the client runs it: at midnight (and at start-up) for a new day, and again at
    // every minute in the day that starts a macro (with ten thousand rules, most minutes do).
    struct Figures
    {
        BenchRounds ms;
        BenchRounds cpuMs;
    };
    // Each load runs with Clock set to the given reading; wall time and thread CPU time bracket
    // only the LoadTodaysSchedule call.
    const auto timeLoad = [&runner](Figures &figures, const QDateTime &reading) {
        Clock::setFake(reading);
        const double cpuBefore = threadCpuMs();
        QElapsedTimer timer;
        timer.start();
        runner.LoadTodaysSchedule();
        figures.ms.add(timer.nsecsElapsed() / 1e6);
        figures.cpuMs.add(threadCpuMs() - cpuBefore);
    };
    Figures midnight;
    Figures inTheDay;
    for (int round = 0; round < rounds; ++round)
        timeLoad(midnight, QDateTime(QDate(2024, 10, 1).addDays(round), QTime(0, 0, 10)));
    for (int round = 0; round < rounds; ++round)
        timeLoad(inTheDay, QDateTime(QDate(2024, 10, 1).addDays(rounds), QTime(8, round, 10)));

    QSqlQuery count(db.db());
    // Counts the workspace rows left by the last load.
    count.exec(QStringLiteral("SELECT count(*) FROM ScheduleWorkspace"));
    count.next();
    QTextStream out(stdout);
    out << "daily load over the database: " << rules.size() << " rules, " << count.value(0).toInt()
        << " occurrences, " << warnings << " monitor lines; goal " << GoalMs
        << " ms for 10,000 rules on a quiet machine\n";
    // Milliseconds times 1000 over the rule count gives microseconds per rule: a 40 ms median over
    // 10,000 rules prints 4.00 us and 0.80 x the goal.
    const auto report = [&out, &rules](const char *what, const Figures &figures) {
        out << "  " << what << ": ms " << figures.ms.summary(1) << ", "
            << QString::number(figures.ms.median() * 1e3 / double(rules.size()), 'f', 2) << " us per rule\n"
            << "    " << QString::number(figures.ms.median() / GoalMs, 'f', 2) << " x the goal, spread "
            << QString::number(figures.ms.min() / GoalMs, 'f', 2) << "-"
            << QString::number(figures.ms.max() / GoalMs, 'f', 2) << " x\n"
            << "    CPU time of the load (what a busy machine does not stretch): " << figures.cpuMs.summary(1)
            << " ms = " << QString::number(figures.cpuMs.median() / GoalMs, 'f', 2) << " x the goal\n";
    };
    report("at midnight, a new day", midnight);
    report("at a minute in the day that starts a macro", inTheDay);
    return 0;
}

// What else ran on the machine: its load average, as uptime gives it.
QString loadAverage()
{
    // Reads the first line of /proc/loadavg; prints "unknown" where that file cannot be opened.
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readLine().trimmed());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // 10,000 rules matches the figure the goal of 50 ms is set for.
    constexpr int RuleCount = 10000;
    constexpr int Rounds = 7;

    QList<ScheduleRule> rules;
    for (int i = 0; i < RuleCount; ++i)
        rules << mixedRule(i);
    // A holiday group of 30 dates.
    QSet<QDate> holidays;
    // Every twelfth day from 1 January 2024: 30 dates, the last at day 348, 14 December.
    for (int d = 0; d < 30; ++d)
        holidays.insert(QDate(2024, 1, 1).addDays(d * 12));

    const DayLightSavingsModule daylight{QTimeZone("Australia/Sydney")};
    SunRiseSunset sun;
    sun.setLatitude(-33.87f);
    sun.setLongitude(-151.21f);
    // The sun calculation takes the zone's hour offset from the daylight module, as a float.
    sun.setTimeZone(float(daylight.GetTimeZoneHours()));
    const ScheduleCalculator calculator(sun, daylight,
                                        [&holidays](int group, const QDate &date) -> std::optional<bool> {
                                            return group == 1 && holidays.contains(date);
                                        });

    QElapsedTimer timer;
    BenchRounds ms;
    qsizetype rows = 0;
    // Seven consecutive days from 1 October; rows keeps only the occurrence count of the last
    // round.
    for (int round = 0; round < Rounds; ++round) {
        const QDateTime day = WallClock::of(QDate(2024, 10, 1).addDays(round));
        timer.start();
        const ScheduleRebuild rebuild = calculator.CalcNextDateTimeforThisSchedule(rules, day);
        ms.add(timer.nsecsElapsed() / 1e6);
        rows = rebuild.occurrences.size();
    }
    // Printed after the computation rounds and before the daily-load rounds, to compare with the
    // figure printed after them.
    QTextStream(stdout) << "load average before: " << loadAverage() << "\n";
    QTextStream(stdout) << "schedule rebuild (computation alone): " << RuleCount << " rules, " << rows
                        << " occurrences\n  ms: " << ms.summary(1) << ", "
                        << QString::number(ms.median() * 1e3 / RuleCount, 'f', 2) << " us per rule\n";
    // The exit code of the whole benchmark is that of the daily load.
    const int result = timeDailyLoad(rules, holidays, Rounds);
    QTextStream(stdout) << "load average after: " << loadAverage() << "\n";
    return result;
}
