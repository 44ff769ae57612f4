#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class DayLightSavingsModule;
class SunRiseSunset;

// What the "Schedules" day view says about its chosen date beside the list: the clock times of
// sunrise and sunset, whether daylight saving is in force, the next change, and the date's groups.
struct ScheduleDayFacts
{
    QString sunrise;        // "HH:mm" on the zone's clock; "None" when the sun does not rise
    QString sunset;         // likewise
    QString daylightSaving; // "Active" or "Not Active"
    QString nextChange;     // the sentence about the next daylight-saving change
    QString groups;         // "This date is a member of ..." or empty when the date is in no group

    // The sun computation answers in standard time; inside daylight saving the clock is ahead by
    // the zone's own shift. A zone without daylight saving that year is "Not Active".
    static ScheduleDayFacts of(const QDate &date, const SunRiseSunset &sun,
                               const DayLightSavingsModule &daylight, const QStringList &groupNames);
};
