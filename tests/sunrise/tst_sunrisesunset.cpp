/*
 * Checks SunRiseSunset's sunrise and sunset against a table of places, dates and zones, then its
 * zero defaults, its use through Qt property and method names, that minutes and seconds of the
 * given time are ignored, that polar days and nights give no times, and that its about box opens
 * once. Each case builds a fresh object, sets latitude, longitude and zone, and compares the
 * returned QTime values to the minute.
 */
#include "sunrisesunset.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

class TestSunRiseSunset : public QObject
{
    Q_OBJECT

private slots:
    void sunTimes_data();
    void sunTimes();
    void propertiesStartAtZero();
    void propertiesByName();
    void minutesAndSecondsDoNotCount();
    void noSunriseOrSunset_data();
    void noSunriseOrSunset();
    void aboutboxShowsOneWindow();
};

void TestSunRiseSunset::sunTimes_data()
{
    // Zone is in hours as a float, so fractional zones such as 10.5 are accepted.
    QTest::addColumn<float>("latitude");
    QTest::addColumn<float>("longitude");
    QTest::addColumn<float>("timeZone");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QTime>("sunrise");
    QTest::addColumn<QTime>("sunset");

    // Without an hour the date is taken at midnight; the hour argument only matters for the noon
    // row.
    const auto at = [](int y, int m, int d, int h = 0) { return QDateTime(QDate(y, m, d), QTime(h, 0)); };
    // QCOMPARE on QTime compares down to the millisecond, so each result must come out as a whole
    // minute equal to these values.
    QTest::newRow("Perth midwinter") << -31.95f << -115.86f << 8.0f << at(2024, 6, 21) << QTime(7, 16)
                                     << QTime(17, 20);
    QTest::newRow("Perth midsummer") << -31.95f << -115.86f << 8.0f << at(2024, 12, 21) << QTime(5, 8)
                                     << QTime(19, 21);
    QTest::newRow("London equinox") << 51.5f << 0.0f << 0.0f << at(2024, 3, 20) << QTime(6, 3)
                                    << QTime(18, 13);
    // These times equal what a default object gives, since latitude, longitude and zone are all
    // zero here.
    QTest::newRow("equator new year")
        << 0.0f << 0.0f << 0.0f << at(2024, 1, 1) << QTime(5, 59) << QTime(18, 7);
    // The hour enters the fractional year; at noon the Perth times stay the same.
    QTest::newRow("Perth midwinter at noon")
        << -31.95f << -115.86f << 8.0f << at(2024, 6, 21, 12) << QTime(7, 16) << QTime(17, 20);
    // 31 December of a leap year has the fractional year of 1 January.
    QTest::newRow("last day of a leap year")
        << 0.0f << 0.0f << 0.0f << at(2024, 12, 31) << QTime(5, 59) << QTime(18, 7);
    // A zone far from the longitude pushes the minute count past 1440: the time wraps.
    QTest::newRow("wraps past midnight")
        << 0.0f << 170.0f << 12.0f << at(2024, 6, 21) << QTime(5, 18) << QTime(17, 25);
    // ... or below 0.
    QTest::newRow("wraps below midnight")
        << 0.0f << -170.0f << -12.0f << at(2024, 6, 21) << QTime(6, 38) << QTime(18, 45);
    // A zone of 10.5 hours shifts the times by half an hour as well as whole hours.
    QTest::newRow("half-hour zone") << -31.55f << -159.08f << 10.5f << at(2024, 12, 21) << QTime(4, 46)
                                    << QTime(18, 58);
}

void TestSunRiseSunset::sunTimes()
{
    QFETCH(float, latitude);
    QFETCH(float, longitude);
    QFETCH(float, timeZone);
    QFETCH(QDateTime, date);
    QFETCH(QTime, sunrise);
    QFETCH(QTime, sunset);

    SunRiseSunset sun;
    sun.setLatitude(latitude);
    sun.setLongitude(longitude);
    sun.setTimeZone(timeZone);
    QCOMPARE(sun.GetSunrise(date), sunrise);
    QCOMPARE(sun.GetSunset(date), sunset);
}

void TestSunRiseSunset::propertiesStartAtZero()
{
    SunRiseSunset sun;
    // All three properties start at zero, and that place gives the equator row's sunrise of 5:59
    // on 1 January.
    QCOMPARE(sun.latitude(), 0.0f);
    QCOMPARE(sun.longitude(), 0.0f);
    QCOMPARE(sun.timeZone(), 0.0f);
    QCOMPARE(sun.GetSunrise(QDateTime(QDate(2024, 1, 1), QTime(0, 0))), QTime(5, 59));
}

void TestSunRiseSunset::propertiesByName()
{
    // The schedule engine may set the place by property name, as a late-bound caller would.
    SunRiseSunset sun;
    // setProperty returns true only for a declared Q_PROPERTY of that exact name, so these
    // capitalised names must exist as properties.
    QVERIFY(sun.setProperty("Latitude", -31.95f));
    QVERIFY(sun.setProperty("Longitude", -115.86f));
    QVERIFY(sun.setProperty("TimeZone", 8.0f));
    QTime sunset;
    // Calling by name works only if GetSunset is a slot or invokable; the result matches the Perth
    // midwinter row, 17:20.
    QVERIFY(QMetaObject::invokeMethod(&sun, "GetSunset", Q_RETURN_ARG(QTime, sunset),
                                      Q_ARG(QDateTime, QDateTime(QDate(2024, 6, 21), QTime(0, 0)))));
    QCOMPARE(sunset, QTime(17, 20));
}

void TestSunRiseSunset::minutesAndSecondsDoNotCount()
{
    // Longitude and zone stay at their zero defaults.
    SunRiseSunset sun;
    sun.setLatitude(51.5f);
    const QDate date(2024, 8, 14);
    const QTime sunrise = sun.GetSunrise(QDateTime(date, QTime(9, 0)));
    // 9:00 and 9:59:59 give the same sunrise: only the date and the hour enter the result.
    QCOMPARE(sun.GetSunrise(QDateTime(date, QTime(9, 59, 59))), sunrise);
}

void TestSunRiseSunset::noSunriseOrSunset_data()
{
    QTest::addColumn<float>("latitude");
    QTest::addColumn<QDate>("date");
    // Near and at the poles the sun stays up or down all day on these dates; longitude and zone
    // are fixed for every row.
    QTest::newRow("Svalbard midsummer: polar day") << 78.2f << QDate(2024, 6, 21);
    QTest::newRow("Svalbard midwinter: polar night") << 78.2f << QDate(2024, 12, 21);
    QTest::newRow("Antarctic midsummer") << -77.8f << QDate(2024, 12, 21);
    QTest::newRow("the pole itself") << 90.0f << QDate(2024, 3, 1);
}

void TestSunRiseSunset::noSunriseOrSunset()
{
    QFETCH(float, latitude);
    QFETCH(QDate, date);
    SunRiseSunset sun;
    sun.setLatitude(latitude);
    sun.setLongitude(-15.6f);
    sun.setTimeZone(1.0f);
    // No event is signalled by an invalid, default QTime rather than by a special time value.
    QVERIFY(!sun.GetSunrise(QDateTime(date, QTime(0, 0))).isValid());
    QVERIFY(!sun.GetSunset(QDateTime(date, QTime(0, 0))).isValid());
}

void TestSunRiseSunset::aboutboxShowsOneWindow()
{
    SunRiseSunset sun;
    // The second call must not add a second window.
    sun.aboutbox();
    sun.aboutbox();
    QList<QWidget *> abouts;
    // Only visible top-level widgets titled "About" count.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->windowTitle() == QLatin1String("About") && w->isVisible())
            abouts << w;
    }
    QCOMPARE(abouts.size(), 1);
    // The box has a fixed size of 329 by 131.
    QCOMPARE(abouts.first()->size(), QSize(329, 131));
    // Closed so that it is not left open for later tests.
    abouts.first()->close();
}

QTEST_MAIN(TestSunRiseSunset)
#include "tst_sunrisesunset.moc"
