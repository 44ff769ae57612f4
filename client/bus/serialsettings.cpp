/*
 * "9600", "none", "8", "1" gives "9600,n,8,1".
 */
#include "serialsettings.h"

QString SerialSettings::settingsText() const
{
    return baud + QLatin1Char(',') + parity.left(1) + QLatin1Char(',') + dataBits + QLatin1Char(',') + stopBits;
}
