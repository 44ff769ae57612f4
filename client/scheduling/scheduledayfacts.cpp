/*
 * Builds the texts of the day view's side panel for one date. It writes the group sentence,
 * sunrise and sunset moved onto the daylight-saving clock when saving is in force at that day's
 * sunrise, the Active flag, and a sentence naming the next change. The sun and daylight objects
 * are only read, and the change sentence uses DateText's locale.
 */
#include "scheduledayfacts.h"

#include "datetext.h"
#include "daylightsavingsmodule.h"
#include "sunrisesunset.h"
#include "wallclock.h"

#include <cstdlib>

namespace {

// An invalid time (no sunrise or sunset that day) gives "None". Otherwise the shift in minutes is
// added: 06:12 with a 60-minute shift reads "07:12", and addSecs wraps past midnight.
QString clockText(const QTime &time, int shiftMinutes)
{
    return time.isValid() ? time.addSecs(60 * shiftMinutes).toString(QStringLiteral("HH:mm"))
                          : QStringLiteral("None");
}

} // namespace

ScheduleDayFacts ScheduleDayFacts::of(const QDate &date, const SunRiseSunset &sun,
                                      const DayLightSavingsModule &daylight, const QStringList &groupNames)
{
    ScheduleDayFacts facts;
    if (!groupNames.isEmpty())
        facts.groups = QStringLiteral("This date is a member of ") + groupNames.join(QStringLiteral(", "));

    const QDateTime day = WallClock::of(date);
    const QTime sunrise = sun.GetSunrise(day);
    const QTime sunset = sun.GetSunset(day);
    // The moment tested is sunrise in standard time; noon where the sun does not rise.
    const QDateTime moment = WallClock::of(date, sunrise.isValid() ? sunrise : QTime(12, 0));
    QDateTime next;
    // `next` receives the moment of the following change; left invalid, it marks a zone without
    // daylight saving.
    const bool active = daylight.isDaylightSavingTime(moment, &next);
    // The absolute value makes the shift a forward move of the clock, whatever sign the bias is
    // stored with.
    const int shift = active ? std::abs(daylight.GetDaylightBias()) : 0;
    facts.sunrise = clockText(sunrise, shift);
    facts.sunset = clockText(sunset, shift);
    facts.daylightSaving = active ? QStringLiteral("Active") : QStringLiteral("Not Active");

    if (!next.isValid()) {
        facts.nextChange = QStringLiteral("(This TimeZone does not use Daylight Savings)");
    } else {
        const QLocale locale = DateText::locale();
        facts.nextChange = (active ? QStringLiteral("Daylight Saving Time ends on ")
                                   : QStringLiteral("Daylight Saving Time begins on ")) +
                           locale.toString(next.date(), QStringLiteral("dddd, dd MMMM yyyy")) +
                           QStringLiteral(" at ") + locale.toString(next.time(), QStringLiteral("h:mm ap"));
    }
    return facts;
}
