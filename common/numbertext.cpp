/*
 * Reads the leading number of a text by copying its sign, digits, point and exponent into a plain
 * string. QLocale::c() then converts that string, and the result becomes 0 when there is no digit
 * or the value is not finite. leadingInt rounds the result half to even and clamps it to int.
 * roundHalfEven rounds with nearbyint under the to-nearest mode and then restores the caller's
 * rounding mode.
 */
#include "numbertext.h"

#include <QLocale>
#include <cfenv>
#include <climits>
#include <cmath>

namespace NumberText {

bool hasLeadingNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    // No blanks are skipped after the sign, so "- 5" gives false here although leadingNumber reads
    // it as -5.
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    if (i < t.size() && t[i] == QLatin1Char('.'))
        ++i;
    return i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9');
}

double leadingNumber(QStringView text)
{
    QString digits;
    int i = 0;
    const int n = text.size();
    auto skipBlanks = [&] {
        while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t') ||
                         text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r')))
            ++i;
    };
    auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };

    skipBlanks();
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        digits += text[i++];
    bool seenDigit = false;
    bool seenPoint = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        // Blanks among the digits are skipped: "1 2.5" reads as 12.5.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            continue;
        if (isDigit(c)) {
            digits += c;
            seenDigit = true;
        } else if (c == QLatin1Char('.') && !seenPoint) {
            digits += c;
            seenPoint = true;
        } else {
            break;
        }
    }
    // A sign or point alone, such as "-" or ".", reads 0.
    if (!seenDigit)
        return 0.0;
    // An exponent counts only when digits follow it.
    if (i < n && (text[i].toUpper() == QLatin1Char('E') || text[i].toUpper() == QLatin1Char('D'))) {
        int j = i + 1;
        QString exponent = QStringLiteral("e");
        if (j < n && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+')))
            exponent += text[j++];
        bool expDigit = false;
        while (j < n && (isDigit(text[j]) || text[j] == QLatin1Char(' '))) {
            if (isDigit(text[j])) {
                exponent += text[j];
                expDigit = true;
            }
            ++j;
        }
        if (expDigit)
            digits += exponent;
    }
    bool ok = false;
    // The C locale means a comma never acts as the decimal point, whatever the system locale is.
    const double value = QLocale::c().toDouble(digits, &ok);
    // An overflowing text such as "1E999" reads 0 rather than infinity.
    return ok && std::isfinite(value) ? value : 0.0;
}

int leadingInt(QStringView text)
{
    const double v = roundHalfEven(leadingNumber(text));
    // The clamp keeps the cast defined: 3e10 gives INT_MAX.
    if (v >= INT_MAX)
        return INT_MAX;
    if (v <= INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

double roundHalfEven(double value)
{
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(previous);
    return r;
}

} // namespace NumberText
