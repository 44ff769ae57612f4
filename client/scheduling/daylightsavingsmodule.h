#pragma once

#include <QDateTime>
#include <QHash>
#include <QTimeZone>

// The time-zone and daylight-saving answers the scheduling needs, from the operating system's
// zone rules (QTimeZone) rather than from the configuration. The zone is the system zone unless
// another is given, so tests can ask about any zone.
//
// Every date and time taken or given here is a wall-clock reading of the zone (wallclock.h).
// The start of daylight saving is the reading at which the clock jumps forward, taken before the
// jump (01:00 in London); the end is the reading at which it falls back, taken before the fall
// (02:00 in London). A year in which the zone has no change is a year without daylight saving.
class DayLightSavingsModule
{
public:
    explicit DayLightSavingsModule(const QTimeZone &zone = QTimeZone::systemTimeZone());

    const QTimeZone &zone() const { return m_zone; }

    // Hours that local standard time is ahead of UTC (10.5 on Lord Howe Island), for the current
    // year of the shared clock.
    double GetTimeZoneHours() const;
    // The daylight-saving shift in minutes with the operating system's sign: -60 for an hour
    // forward, 0 for a zone that has no daylight saving around the current year.
    int GetDaylightBias() const;

    // Sets DstStartDate and DstEndDate to the changes of that year (invalid when it has none).
    void GetDaylightSavingDates(int year);
    // Whether the reading lies inside daylight saving; leaves the next change in NextDstChangeDate
    // (invalid when none is known) and the changes of the following year in DstStartDate/DstEndDate.
    // The start reading itself is inside, the end reading itself outside.
    bool IsDaylightSavingTime(const QDateTime &moment);

    QDateTime DstStartDate() const { return m_dstStartDate; }
    QDateTime DstEndDate() const { return m_dstEndDate; }
    QDateTime NextDstChangeDate() const { return m_nextDstChangeDate; }

    // The same classification without touching the module's state (for the schedule engine).
    bool isDaylightSavingTime(const QDateTime &moment, QDateTime *nextChange = nullptr) const;

    // A reading that the clock skips when daylight saving starts (01:30 in London on the day of the
    // change) is moved on by the shift, as the clock itself moves on; any other reading is returned
    // as it is.
    QDateTime existingReading(const QDateTime &reading) const;

private:
    struct YearChanges
    {
        QDateTime start;         // reading before the jump forward, invalid when none
        QDateTime end;           // reading before the fall back, invalid when none
        int standardSeconds = 0; // offset from UTC of standard time
        int shiftSeconds = 0;    // how far the clock moves while daylight saving is in force
    };
    YearChanges changesOf(int year) const;
    YearChanges readChanges(int year) const;
    int currentShiftSeconds() const;

    QTimeZone m_zone;
    mutable QHash<int, YearChanges> m_years;
    QDateTime m_dstStartDate;
    QDateTime m_dstEndDate;
    QDateTime m_nextDstChangeDate;
};
