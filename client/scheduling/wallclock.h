#pragma once

#include <QDateTime>

// Schedules speak of wall-clock readings: the date and time that a clock in the building shows.
// The engine carries a reading in a QDateTime with Qt::UTC as its time spec, so that comparing
// readings and adding days never goes through a time-zone rule: a reading inside a daylight-saving
// gap keeps its value, midnight exists on every date, and the arithmetic is cheap.
//
// A reading is not an instant. Compare readings only with readings (WallClock::now(), never
// Clock::now()).
namespace WallClock {

// The reading of a moment: its date and time fields, whatever its time spec. A reading stays as it is.
QDateTime of(const QDateTime &moment);
QDateTime of(const QDate &date, const QTime &time = QTime(0, 0));

// The clock of common/Clock as a reading.
QDateTime now();

// The reading's time of day cut to whole minutes (seconds and milliseconds dropped).
QTime minutesOnly(const QTime &time);

} // namespace WallClock
