#include "sunrisesunset.h"

#include "numbertext.h"
#include "sunriseaboutform.h"

#include <cmath>

namespace {

// The constants are part of the published results (the worked times depend on them), so they
// are written out rather than taken from the library.
constexpr double Pi = 3.14159265358979;
constexpr double TwoPi = 6.28318530717958;
constexpr double ZenithDegrees = 90.833; // the sun's centre at the horizon, with refraction
constexpr double MinutesPerDay = 1440.0;

double radians(double degrees)
{
    return degrees * Pi / 180.0;
}

double degrees(double radians)
{
    return radians * 180.0 / Pi;
}

} // namespace

SunRiseSunset::SunRiseSunset(QObject *parent) : QObject(parent) {}

QTime SunRiseSunset::GetSunrise(const QDateTime &DatetoCheck) const
{
    return sunEvent(DatetoCheck, false);
}

QTime SunRiseSunset::GetSunset(const QDateTime &DatetoCheck) const
{
    return sunEvent(DatetoCheck, true);
}

void SunRiseSunset::aboutbox()
{
    SunriseAboutForm::showAbout();
}

QTime SunRiseSunset::sunEvent(const QDateTime &DatetoCheck, bool sunset) const
{
    const QDate date = DatetoCheck.date();
    if (!date.isValid())
        return {};
    const int dayIndex = date.dayOfYear() - 1;
    const QTime timeOfDay = DatetoCheck.time();
    const int hour = timeOfDay.isValid() ? timeOfDay.hour() : 0;

    // Fractional year in radians; the year is taken as 365 days long whatever its length.
    const double gamma = (dayIndex + hour / 24.0) * (TwoPi / 365.0);
    const double eqtime = 229.18 * (0.000075 + 0.001868 * std::cos(gamma) - 0.032077 * std::sin(gamma) -
                                    0.014615 * std::cos(2 * gamma) - 0.040849 * std::sin(2 * gamma));
    const double declination =
        radians(degrees(0.006918 - 0.399912 * std::cos(gamma) + 0.070257 * std::sin(gamma) -
                        0.006758 * std::cos(2 * gamma) + 0.000907 * std::sin(2 * gamma)));

    const double latitude = radians(double(m_latitude));
    const double x = std::cos(radians(ZenithDegrees)) / (std::cos(latitude) * std::cos(declination)) -
                     std::tan(latitude) * std::tan(declination);
    // No sunrise or no sunset that day: the hour angle has no value. (The comparison is also
    // false for NaN, which nonsense properties can give.)
    if (!(std::abs(x) < 1.0))
        return {};
    const double arccos = std::atan(-x / std::sqrt(1.0 - x * x)) + 2.0 * std::atan(1.0);
    const double hourAngle = degrees(arccos);

    const double longitude = double(m_longitude);
    const double utcMinutes = 720.0 + 4.0 * (sunset ? longitude + hourAngle : longitude - hourAngle) - eqtime;
    const double localMinutes = NumberText::roundHalfEven(utcMinutes + 60.0 * double(m_timeZone));
    if (!std::isfinite(localMinutes))
        return {};
    // Only the time of day remains: a result before midnight or past the next one wraps around.
    const int minutes = int(std::fmod(std::fmod(localMinutes, MinutesPerDay) + MinutesPerDay, MinutesPerDay));
    return QTime(minutes / 60, minutes % 60);
}
