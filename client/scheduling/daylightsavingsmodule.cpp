#include "daylightsavingsmodule.h"

#include "wallclock.h"

#include <algorithm>

DayLightSavingsModule::DayLightSavingsModule(const QTimeZone &zone)
    : m_zone(zone.isValid() ? zone : QTimeZone::utc())
{
}

double DayLightSavingsModule::GetTimeZoneHours() const
{
    return changesOf(WallClock::now().date().year()).standardSeconds / 3600.0;
}

int DayLightSavingsModule::GetDaylightBias() const
{
    return -currentShiftSeconds() / 60;
}

void DayLightSavingsModule::GetDaylightSavingDates(int year)
{
    const YearChanges changes = changesOf(year);
    m_dstStartDate = changes.start;
    m_dstEndDate = changes.end;
}

bool DayLightSavingsModule::IsDaylightSavingTime(const QDateTime &moment)
{
    const bool inside = isDaylightSavingTime(moment, &m_nextDstChangeDate);
    GetDaylightSavingDates(WallClock::of(moment).date().year() + 1);
    return inside;
}

bool DayLightSavingsModule::isDaylightSavingTime(const QDateTime &moment, QDateTime *nextChange) const
{
    const QDateTime d = WallClock::of(moment);
    const YearChanges thisYear = changesOf(d.date().year());
    const YearChanges nextYear = changesOf(d.date().year() + 1);
    const QDateTime &s0 = thisYear.start;
    const QDateTime &e0 = thisYear.end;

    bool inside = false;
    QDateTime next;
    if (s0.isValid() && e0.isValid() && s0 < e0) { // daylight saving inside the calendar year (north)
        inside = d >= s0 && d < e0;
        next = d < s0 ? s0 : (d < e0 ? e0 : nextYear.start);
    } else if (s0.isValid() && e0.isValid()) { // daylight saving over the new year (south)
        inside = d < e0 || d >= s0;
        next = d < e0 ? e0 : (d < s0 ? s0 : nextYear.end);
    } else if (s0.isValid()) { // the first year of daylight saving: it starts and runs on
        inside = d >= s0;
        next = inside ? nextYear.end : s0;
    } else if (e0.isValid()) { // the last year: it runs from the old year and ends
        inside = d < e0;
        next = inside ? e0 : nextYear.start;
    } else { // no change this year: never daylight saving
        next = nextYear.start.isValid() ? nextYear.start : nextYear.end;
    }
    if (nextChange)
        *nextChange = next;
    return inside;
}

QDateTime DayLightSavingsModule::existingReading(const QDateTime &reading) const
{
    const QDateTime r = WallClock::of(reading);
    const YearChanges changes = changesOf(r.date().year());
    if (changes.start.isValid() && r >= changes.start && r < changes.start.addSecs(changes.shiftSeconds))
        return r.addSecs(changes.shiftSeconds);
    return r;
}

DayLightSavingsModule::YearChanges DayLightSavingsModule::changesOf(int year) const
{
    auto it = m_years.constFind(year);
    if (it == m_years.constEnd())
        it = m_years.insert(year, readChanges(year));
    return *it;
}

DayLightSavingsModule::YearChanges DayLightSavingsModule::readChanges(int year) const
{
    // Transitions whose reading (before the change) falls in the year; a day of margin on both
    // sides covers every offset from UTC.
    const QDateTime from(QDate(year - 1, 12, 31), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(year + 1, 1, 2), QTime(0, 0), Qt::UTC);
    struct Change
    {
        QDateTime reading;
        int before;
        int after;
    };
    QList<Change> changes;
    for (const QTimeZone::OffsetData &t : m_zone.transitions(from, to)) {
        const int before = m_zone.offsetFromUtc(t.atUtc.addSecs(-1));
        const QDateTime reading = t.atUtc.addSecs(before); // a UTC-spec value: the reading itself
        if (reading.date().year() == year && before != t.offsetFromUtc)
            changes.append({reading, before, t.offsetFromUtc});
    }

    YearChanges result;
    if (changes.isEmpty()) {
        result.standardSeconds = m_zone.offsetFromUtc(QDateTime(QDate(year, 7, 1), QTime(12, 0), Qt::UTC));
        return result;
    }
    // Standard time is the lowest offset in force during the year. Qt's own daylight flag is not
    // used: some zones (Dublin) call their winter time the daylight-saving one.
    int standard = changes.first().before;
    for (const Change &c : changes)
        standard = std::min(standard, c.after);
    result.standardSeconds = standard;
    for (const Change &c : changes) {
        if (!result.start.isValid() && c.before <= standard && c.after > standard) {
            result.start = c.reading;
            result.shiftSeconds = c.after - standard;
        } else if (!result.end.isValid() && c.before > standard && c.after <= standard) {
            result.end = c.reading;
            if (result.shiftSeconds == 0)
                result.shiftSeconds = c.before - standard;
        }
    }
    return result;
}

int DayLightSavingsModule::currentShiftSeconds() const
{
    const int year = WallClock::now().date().year();
    for (int y : {year, year + 1, year - 1}) {
        if (const int shift = changesOf(y).shiftSeconds)
            return shift;
    }
    return 0;
}
