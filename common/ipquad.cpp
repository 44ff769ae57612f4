/*
 * Offers two checks of dotted addresses, each giving a validity flag and a normalised text.
 * check() is lenient and always fills the normalised text. checkAddress() leaves the text empty
 * when it rejects.
 */
#include "ipquad.h"

#include "numbertext.h"

#include <QRegularExpression>
#include <QStringList>

const QString IpQuad::InvalidMessage = QStringLiteral("You have entered an invalid IP number");

IpQuad::Result IpQuad::check(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    Result result;
    result.valid = true;
    QStringList values;
    for (int i = 0; i < 4; ++i) {
        const double value = i < parts.size() ? NumberText::leadingNumber(parts.at(i)) : 0.0;
        const double lowest = (i == 0 || i == 3) ? 1 : 0;
        // The loop keeps going after a failure, so the normalised text still holds all four
        // values.
        if (value < lowest || value > 254)
            result.valid = false;
        values << QString::number(value, 'g', 15);
    }
    result.normalised = values.join(QLatin1Char('.'));
    return result;
}

IpQuad::Result IpQuad::checkAddress(const QString &text)
{
    static const QRegularExpression quad(
        QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    const QRegularExpressionMatch m = quad.match(text.trimmed());
    Result result;
    if (!m.hasMatch())
        return result;
    QStringList values;
    for (int i = 1; i <= 4; ++i) {
        // At most three digits are captured, so toInt cannot overflow; values from 256 to 999 are
        // rejected here.
        const int value = m.captured(i).toInt();
        if (value > 255)
            return result;
        values << QString::number(value);
    }
    result.valid = true;
    result.normalised = values.join(QLatin1Char('.'));
    return result;
}
