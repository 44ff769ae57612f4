/*
 * Clamps setting texts to their allowed ranges by their leading number: the release rate to
 * 50–300, the monitor rows to 0–10000, and returns the interval's leading integer. Texts already
 * in range come back unchanged.
 */
#include "settingranges.h"

#include "numbertext.h"

namespace SettingRanges {

QString releaseRate(const QString &text)
{
    const double value = NumberText::leadingNumber(text);
    // E.g. "400" gives "300", "20" gives "50", and "120 ms" is returned as typed.
    if (value > 300)
        return QStringLiteral("300");
    if (value < 50)
        return QStringLiteral("50");
    return text;
}

int releaseRateInterval(const QString &text)
{
    return NumberText::leadingInt(text);
}

QString monitorRows(const QString &text)
{
    QString out = text;
    // E.g. "-5" gives "0" and "20000" gives "10000"; the second check reads the possibly replaced
    // text.
    if (NumberText::leadingNumber(out) < 0)
        out = QStringLiteral("0");
    if (NumberText::leadingNumber(out) > 10000)
        out = QStringLiteral("10000");
    return out;
}

} // namespace SettingRanges
