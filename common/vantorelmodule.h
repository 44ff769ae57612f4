#pragma once

#include <QByteArray>
#include <QString>

// The small shared helpers that every window of the client uses by these names:
// the name checks applied to every name an operator types, and the packet builders.
namespace VantorelModule {

// True only for a non-empty text of letters, digits and blanks whose leading number is 0.
bool IsValidName(const QString &text);
// Keeps letters, digits and blanks, in order, then trims blanks at both ends.
QString CleanName(const QString &text);

// The preset-recall packet (fade 1 s) for area and preset 1..96; empty for any other preset.
QByteArray PresetPacket(int area, int preset);
// Set one channel (1..255, sent as channel - 1) of an area to a level byte.
// Each of area, channel - 1 and level is taken as its low byte.
QByteArray ChannelLevelPacket(int area, int channel, int level);
// The 33 binary digits of value from bit 32 down to bit 0. Consumes its argument: value is left
// holding the remainder (0 for values below 2^33).
QString BinaryText(qint64 &value);

} // namespace VantorelModule
