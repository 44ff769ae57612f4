// Times the rebuild of the occurrence workspace for 10,000 rules of mixed kinds (fixed times and
// sun times, some with an exceptions group) at a site with daylight saving, and prints the time
// per rule.
#include "daylightsavingsmodule.h"
#include "schedulecalculator.h"
#include "schedulenames.h"
#include "sunrisesunset.h"
#include "wallclock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTextStream>

namespace {

ScheduleRule mixedRule(int i)
{
    ScheduleRule rule;
    rule.Scheduler_ID = i + 1;
    const QDate start = QDate(2023, 1, 1).addDays(i % 700);
    if (i % 3 == 0) { // a third relative to sunrise or sunset
        rule.StartDate = WallClock::of(start);
        rule.Sunset = i % 2 == 0;
        rule.Before = i % 4 == 0;
        rule.Hours = QTime(i % 3, (i * 7) % 60);
    } else {
        rule.StartTime = QTime(i % 24, (i * 13) % 60);
        rule.StartDate = WallClock::of(start, rule.StartTime);
    }
    if (i % 5 == 0)
        rule.ExceptionsGroup_ID = 1;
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int RuleCount = 10000;
    constexpr int Rounds = 5;

    QList<ScheduleRule> rules;
    for (int i = 0; i < RuleCount; ++i)
        rules << mixedRule(i);
    // A holiday group of 30 dates.
    QSet<QDate> holidays;
    for (int d = 0; d < 30; ++d)
        holidays.insert(QDate(2024, 1, 1).addDays(d * 12));

    const DayLightSavingsModule daylight{QTimeZone("Australia/Sydney")};
    SunRiseSunset sun;
    sun.setLatitude(-33.87f);
    sun.setLongitude(-151.21f);
    sun.setTimeZone(float(daylight.GetTimeZoneHours()));
    const ScheduleCalculator calculator(sun, daylight,
                                        [&holidays](int group, const QDate &date) -> std::optional<bool> {
                                            return group == 1 && holidays.contains(date);
                                        });

    QElapsedTimer timer;
    qint64 best = std::numeric_limits<qint64>::max();
    qsizetype rows = 0;
    for (int round = 0; round < Rounds; ++round) {
        const QDateTime day = WallClock::of(QDate(2024, 10, 1).addDays(round));
        timer.start();
        const ScheduleRebuild rebuild = calculator.CalcNextDateTimeforThisSchedule(rules, day);
        best = std::min(best, timer.nsecsElapsed());
        rows = rebuild.occurrences.size();
    }
    QTextStream(stdout) << "schedule rebuild: " << RuleCount << " rules, " << rows << " occurrences, "
                        << QString::number(best / 1e6, 'f', 1) << " ms (best of " << Rounds << "), "
                        << QString::number(best / 1e3 / RuleCount, 'f', 2) << " us per rule\n";
    return 0;
}
