#include "ipquad.h"

#include "numbertext.h"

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
        if (value < lowest || value > 254)
            result.valid = false;
        values << QString::number(value, 'g', 15);
    }
    result.normalised = values.join(QLatin1Char('.'));
    return result;
}
