#pragma once

#include <QColor>

// Stored plan-view colours are red + 256 * green + 65536 * blue.
namespace PlanColour {
inline QColor toColor(qint64 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}
inline qint64 toValue(const QColor &c)
{
    return qint64(c.red()) + 256 * qint64(c.green()) + 65536 * qint64(c.blue());
}
} // namespace PlanColour
