#pragma once

#include <QDateTime>

// The one place the suite reads the time of day. Tests set a fake time and move it on,
// so midnight, the minute tick and daylight-saving days need no waiting.
namespace Clock {

// The current local date and time: the fake one while set, else the system clock.
QDateTime now();
QDate today();

// Tests only: pin the clock at a moment; advance moves a pinned clock on.
void setFake(const QDateTime &moment);
void advance(qint64 milliseconds);
void clearFake();
bool isFake();

} // namespace Clock
