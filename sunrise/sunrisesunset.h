#pragma once

#include "sunriseexport.h"

#include <QDateTime>
#include <QObject>
#include <QTime>

// Times of sunrise and sunset for a date at one place, in the local standard time of the place
// (daylight saving is never applied here: callers add the shift themselves).
//
// Set the three properties first, then ask as often as needed; every call reads the properties as
// they stand. A place and date where the sun does not rise or does not set that day (polar day or
// polar night) gives an invalid QTime.
class SUNRISE_EXPORT SunRiseSunset : public QObject
{
    Q_OBJECT
    // Degrees, positive north, negative south.
    Q_PROPERTY(float Latitude READ latitude WRITE setLatitude)
    // Degrees, positive WEST, negative east (115.86 degrees east is -115.86).
    Q_PROPERTY(float Longitude READ longitude WRITE setLongitude)
    // Hours ahead of UTC, fractions allowed (8 for Perth).
    Q_PROPERTY(float TimeZone READ timeZone WRITE setTimeZone)

public:
    explicit SunRiseSunset(QObject *parent = nullptr);

    float latitude() const { return m_latitude; }
    void setLatitude(float latitude) { m_latitude = latitude; }
    float longitude() const { return m_longitude; }
    void setLongitude(float longitude) { m_longitude = longitude; }
    float timeZone() const { return m_timeZone; }
    void setTimeZone(float hours) { m_timeZone = hours; }

    // The time of day of sunrise (sunset) on the date of DatetoCheck, whole minutes. The hour of
    // DatetoCheck takes part in the computation; its minutes and seconds do not.
    Q_INVOKABLE QTime GetSunrise(const QDateTime &DatetoCheck) const;
    Q_INVOKABLE QTime GetSunset(const QDateTime &DatetoCheck) const;

    // Shows the About window, modeless; only in a program that runs a QApplication.
    Q_INVOKABLE void aboutbox();

private:
    QTime sunEvent(const QDateTime &DatetoCheck, bool sunset) const;

    float m_latitude = 0.0f;
    float m_longitude = 0.0f;
    float m_timeZone = 0.0f;
};
