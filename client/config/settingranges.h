#pragma once

#include <QString>

// The ranges the configuration dialog applies to two number boxes when they lose the focus.
// Values are the number a text starts with (0 when it starts with none).
namespace SettingRanges {

// The serial release rate: above 300 becomes "300", below 50 (a text without a number too)
// becomes "50"; anything else stays as typed.
QString releaseRate(const QString &text);
// The release rate as the outbox interval in whole milliseconds.
int releaseRateInterval(const QString &text);

// The monitor rows reloaded at start-up: below 0 becomes "0", above 10000 becomes "10000";
// a text without a number stays as typed.
QString monitorRows(const QString &text);

} // namespace SettingRanges
