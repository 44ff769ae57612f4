/*
 * Tests NameTables against the database of a NamedSite fixture. initTestCase creates the site,
 * checks that it is ready and loads all names once into m_names. displayTexts checks the area,
 * preset and channel texts built from those names. The last slot changes the database itself, so
 * it relies on QtTest running slots in declaration order. cleanupTestCase releases the site.
 */
#include "configdatabase.h"
#include "namedsite.h"
#include "nametables.h"

#include <QSqlQuery>
#include <QTest>

// The name tables loaded from a site's database and the display texts made from them.
class TestNameTables : public QObject
{
    Q_OBJECT

    static QString framed(const QString &name, int number)
    {
        // Builds three blanks, the name, the number in parentheses and three blanks, e.g.
        // framed("Foyer", 3) gives "   Foyer(3)   ".
        return QStringLiteral("   ") + name + QStringLiteral("(") + QString::number(number) +
               QStringLiteral(")   ");
    }

    std::unique_ptr<NamedSite> m_site;
    NameTables m_names;

private slots:
    void initTestCase()
    {
        m_site = std::make_unique<NamedSite>();
        QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
        QString error;
        // Loading fails the whole test with the error text if any table cannot be read.
        QVERIFY2(m_names.GetAreaPresetNames(&error), qPrintable(error));
    }
    void cleanupTestCase() { m_site.reset(); }

    void displayTexts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("named area") << "area" << 3 << 3 << framed("Foyer", 3);
        QTest::newRow("area 0 has a name too") << "area" << 0 << 0 << framed("Everywhere", 0);
        QTest::newRow("blanks kept inside the frame") << "area" << 5 << 5 << framed(" Hall ", 5);
        // A name holding %1 or %2 must come out literally, with no argument substitution applied
        // to it.
        QTest::newRow("area name holding %1") << "area" << 21 << 21 << "   Stage %1 left(21)   ";
        QTest::newRow("preset name holding %2 and %1") << "preset" << 21 << 2 << "   Cue %2 of %1(2)   ";
        // An area with no name shows only its bare number.
        QTest::newRow("unnamed area") << "area" << 7 << 7 << "7";
        QTest::newRow("named preset") << "preset" << 3 << 2 << framed("Bright", 2);
        QTest::newRow("last preset") << "preset" << 3 << 96 << framed("Last", 96);
        // Presets above 96 give empty text whatever is stored.
        QTest::newRow("preset 97 has no text") << "preset" << 3 << 97 << "";
        QTest::newRow("preset 200 has no text") << "preset" << 3 << 200 << "";
        // Preset names belong to one area, so preset 2 of area 4 has no name and shows its bare
        // number.
        QTest::newRow("same preset, other area") << "preset" << 4 << 2 << "2";
        QTest::newRow("named channel") << "channel" << 3 << 1 << framed("Downlights", 1);
        QTest::newRow("null channel name") << "channel" << 3 << 4 << "4";
        // Channel 256 always reads "All Channels", even for an area with no stored names or one
        // whose stored name differs.
        QTest::newRow("channel 256 of every area") << "channel" << 200 << 256 << framed("All Channels", 256);
        QTest::newRow("stored 256 overwritten") << "channel" << 3 << 256 << framed("All Channels", 256);
        // Channel 0 shows its bare number, while 257 and -1 fall outside the range and give empty
        // text.
        QTest::newRow("channel 0") << "channel" << 3 << 0 << "0";
        QTest::newRow("channel 257") << "channel" << 3 << 257 << "";
        QTest::newRow("channel -1") << "channel" << 3 << -1 << "";
    }

    void displayTexts()
    {
        QFETCH(QString, kind);
        QFETCH(int, area);
        QFETCH(int, number);
        QFETCH(QString, text);
        const QString shown = kind == QLatin1String("area")     ? m_names.AreaString(number)
                              : kind == QLatin1String("preset") ? m_names.PresetString(area, number)
                                                                : m_names.ChannelString(area, number);
        QCOMPARE(shown, text);
    }

    // Last: it changes the fixture's database.
    void reloadForgetsRemovedNamesAndReportsAnUnreadableTable()
    {
        NameTables names;
        QVERIFY(names.GetAreaPresetNames());
        QCOMPARE(names.areaName(3), QStringLiteral("Foyer"));
        QSqlQuery q(ConfigDatabase::db());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM AreaNames WHERE Area = 3")));
        // A reload forgets names removed from the table, so area 3 falls back to its bare number.
        QVERIFY(names.GetAreaPresetNames());
        QCOMPARE(names.AreaString(3), QStringLiteral("3"));

        QVERIFY(q.exec(QStringLiteral("DROP TABLE PresetNames")));
        QString error;
        // A failed load returns false and names the unreadable table in the error text.
        QVERIFY(!names.GetAreaPresetNames(&error));
        QVERIFY2(error.contains(QStringLiteral("PresetNames")), qPrintable(error));
        // Area names are still available after the preset table failed to load.
        QCOMPARE(names.AreaString(0), QStringLiteral("   Everywhere(0)   "));
    }
};

QTEST_GUILESS_MAIN(TestNameTables)
#include "tst_nametables.moc"
