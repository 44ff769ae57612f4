/*
 * Qt Test cases for ArcacheImport and SpreadsheetImport. ArcacheImport reads three comma-separated
 * files from the site's Arcache folder into AreaNames, PresetNames and AreaChannels.
 * SpreadsheetImport reads AreaChannelNames.xls from the site root. init opens a site and empties
 * the three tables. Helper functions write the files, read single names back through SqlTest and
 * run the import with a chosen mode and set of tables. The checks cover name cleaning, the three
 * write modes, duplicate keys and failures that leave every table unchanged.
 */
#include "arcacheimport.h"
#include "openconfigsite.h"
#include "sitefolder.h"
#include "spreadsheetimport.h"
#include "sqltest.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Names from the commissioning program's export files and from the spreadsheet, in one transaction.
class TestNameImport : public QObject
{
    Q_OBJECT

    std::unique_ptr<OpenConfigSite> m_site;

    static QSqlDatabase db() { return ConfigDatabase::db(); }
    // This is the folder that ArcacheImport reads the files from.
    static QString arcache() { return SiteFolder::ensureDir(QStringLiteral("Arcache")); }

    static void writeFile(const QString &name, const QByteArray &text)
    {
        // Truncate replaces anything an earlier write left in the file.
        QFile file(QDir(arcache()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // The three files of a small site: keys 1 and 2 map to areas 10 and 12.
    static void writeSite()
    {
        // The blank line must be skipped. The later tests name the area file areas.txt in lower
        // case, so the import must find it whatever its case.
        writeFile(QStringLiteral("AREAS.TXT"), "Key,Area,Name\r\n"
                                               "1,10,\"Foyer, East\",0\r\n"
                                               "\r\n"
                                               "2,12,\"Hall\",0\r\n");
        // Preset numbers in the file start at 0 and are stored one higher: preset 0 of key 1
        // becomes preset 1 of area 10, and preset 3 of key 2 becomes preset 4 of area 12.
        writeFile(QStringLiteral("Preset.txt"), "Number,Key,Preset,Name\r\n"
                                                "1,1,0,\"Scene #2 (dim)\"\r\n"
                                                "2,2,3,\"Off\"\r\n");
        // The channel number is the third of six fields, and it is also stored one higher: channel
        // 0 becomes 1 and channel 4 becomes 5.
        writeFile(QStringLiteral("lch.txt"), "A,Key,Channel,B,Name\r\n"
                                             "x,1,0,y,\"Downlights\",z\r\n"
                                             "x,2,4,y,\"Wall washers\",z\r\n");
    }

    static QString areaName(int area)
    {
        return SqlTest::value(db(), QStringLiteral("SELECT AreaName FROM AreaNames WHERE Area = ?"), {area})
            .toString();
    }
    static QString presetName(int area, int preset)
    {
        return SqlTest::value(
                   db(), QStringLiteral("SELECT PresetName FROM PresetNames WHERE Area = ? AND Preset = ?"),
                   {area, preset})
            .toString();
    }
    static QString channelName(int area, int channel)
    {
        return SqlTest::value(
                   db(),
                   QStringLiteral("SELECT Channelname FROM AreaChannels WHERE Area = ? AND Channel = ?"),
                   {area, channel})
            .toString();
    }
    static qint64 count(const QString &table)
    {
        return SqlTest::number(db(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    }

    // The three flags choose which tables this run fills.
    static ArcacheImport::Result import(ArcacheImport::Mode mode, bool areas = true, bool presets = true,
                                        bool channels = true)
    {
        ArcacheImport::Options options;
        options.mode = mode;
        options.areas = areas;
        options.presets = presets;
        options.channels = channels;
        return ArcacheImport(db(), arcache()).run(options);
    }

private slots:
    void init()
    {
        m_site = std::make_unique<OpenConfigSite>();
        QVERIFY2(m_site->isOpen(), qPrintable(m_site->openError()));
        // The three tables are emptied, so every count and lookup starts from nothing.
        for (const char *table : {"AreaNames", "PresetNames", "AreaChannels"})
            SqlTest::exec(db(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }
    void cleanup() { m_site.reset(); }

    void threeFiles()
    {
        writeSite();
        const ArcacheImport::Result result = import(ArcacheImport::Mode::ClearFirst);
        QVERIFY2(result.ok, qPrintable(result.message));
        // A comma inside quotes stays in the name; cleaning keeps letters, digits and blanks.
        QCOMPARE(areaName(10), QStringLiteral("Foyer East"));
        QCOMPARE(areaName(12), QStringLiteral("Hall"));
        QCOMPARE(presetName(10, 1), QStringLiteral("Scene 2 dim"));
        QCOMPARE(presetName(12, 4), QStringLiteral("Off"));
        QCOMPARE(channelName(10, 1), QStringLiteral("Downlights"));
        QCOMPARE(channelName(12, 5), QStringLiteral("Wall washers"));
        QCOMPARE(result.areaNames, 2);
        QCOMPARE(result.presetNames, 2);
        QCOMPARE(result.channelNames, 2);
        QVERIFY(result.message.startsWith(QStringLiteral(
            "You have succeeded in importing Arcache information into the Vantorel Database.")));
        // The success message reports the counts as written, two of each.
        QVERIFY(result.message.contains(QStringLiteral("2 area names, 2 preset names and 2 channel names")));
    }

    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("area10");
        QTest::addColumn<QString>("area30");
        QTest::addColumn<int>("written");
        // ClearFirst removes area 30 even though the file does not name it.
        QTest::newRow("clear first") << int(ArcacheImport::Mode::ClearFirst) << "Foyer East"
                                     << "" << 2;
        // Overwrite replaces area 10 and keeps area 30.
        QTest::newRow("overwrite") << int(ArcacheImport::Mode::Overwrite) << "Foyer East"
                                   << "Stage" << 2;
        // Append keeps the old name for area 10 and adds only area 12, so one name is written.
        QTest::newRow("append") << int(ArcacheImport::Mode::Append) << "Old Foyer"
                                << "Stage" << 1;
    }

    void modes()
    {
        QFETCH(int, mode);
        QFETCH(QString, area10);
        QFETCH(QString, area30);
        QFETCH(int, written);
        writeSite();
        SqlTest::exec(
            db(),
            QStringLiteral("INSERT INTO AreaNames (Area, AreaName) VALUES (10, 'Old Foyer'), (30, 'Stage')"));
        const ArcacheImport::Result result = import(ArcacheImport::Mode(mode), true, false, false);
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(areaName(10), area10);
        QCOMPARE(areaName(30), area30);
        QCOMPARE(result.areaNames, written);
        // In every mode area 10 ends with exactly one row, never a duplicate.
        QCOMPARE(SqlTest::number(db(), QStringLiteral("SELECT COUNT(*) FROM AreaNames WHERE Area = 10")), 1);
    }

    void sameKeyTwice_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::newRow("clear first: first line wins") << int(ArcacheImport::Mode::ClearFirst) << "First";
        QTest::newRow("overwrite: last line wins") << int(ArcacheImport::Mode::Overwrite) << "Second";
    }

    void sameKeyTwice()
    {
        QFETCH(int, mode);
        QFETCH(QString, name);
        // Two lines give area 10 a name, and the file uses bare "\n" line ends. ClearFirst keeps
        // the first name and Overwrite keeps the last.
        writeFile(QStringLiteral("areas.txt"), "h\n1,10,\"First\",0\n2,10,\"Second\",0\n");
        QVERIFY(import(ArcacheImport::Mode(mode), true, false, false).ok);
        QCOMPARE(areaName(10), name);
    }

    // Presets imported alone still find their areas through areas.txt.
    void presetsAloneUseTheAreaMap()
    {
        writeSite();
        // Only presets are imported, so AreaNames stays empty. The key 1 to area 10 mapping still
        // comes from the area file.
        QVERIFY(import(ArcacheImport::Mode::Overwrite, false, true, false).ok);
        QCOMPARE(count(QStringLiteral("AreaNames")), 0);
        QCOMPARE(presetName(10, 1), QStringLiteral("Scene 2 dim"));
    }

    // A missing file or a bad line leaves every table as it was.
    void failuresChangeNothing_data()
    {
        QTest::addColumn<QString>("file");
        // An empty text removes the named file after writeSite has written it.
        QTest::addColumn<QByteArray>("text"); // empty: the file is removed
        QTest::addColumn<QString>("start");
        QTest::newRow("missing preset file")
            << "Preset.txt" << QByteArray() << "Arcache Presets file not found.";
        QTest::newRow("too few fields")
            << "lch.txt" << QByteArray("h\nx,1,0\n") << "There was an error (line 2 of lch.txt";
        QTest::newRow("area key out of range")
            << "Preset.txt" << QByteArray("h\n1,300,0,\"A\"\n") << "There was an error (line 2 of Preset.txt";
    }

    void failuresChangeNothing()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(QString, start);
        SqlTest::exec(db(),
                      QStringLiteral("INSERT INTO AreaNames (Area, AreaName) VALUES (10, 'Old Foyer')"));
        writeSite();
        if (text.isEmpty())
            QVERIFY(QFile::remove(QDir(arcache()).filePath(file)));
        else
            writeFile(file, text);
        // ClearFirst would empty the tables, so the old Foyer row surviving shows the whole run is
        // undone.
        const ArcacheImport::Result result = import(ArcacheImport::Mode::ClearFirst);
        QVERIFY(!result.ok);
        QVERIFY2(result.message.startsWith(start), qPrintable(result.message));
        // missingFile is set only for the row that removed a file.
        QCOMPARE(result.missingFile, text.isEmpty());
        QCOMPARE(areaName(10), QStringLiteral("Old Foyer"));
        QCOMPARE(count(QStringLiteral("AreaNames")), 1);
        QCOMPARE(count(QStringLiteral("PresetNames")), 0);
    }

    void headerOnlyImportsNothing()
    {
        // A file with only a header and a blank line is not an error, but the message says nothing
        // was imported.
        writeFile(QStringLiteral("areas.txt"), "Key,Area,Name\n\n");
        const ArcacheImport::Result result = import(ArcacheImport::Mode::Append, true, false, false);
        QVERIFY(result.ok);
        QVERIFY(result.message.startsWith(QStringLiteral("No names were imported")));
    }

    void spreadsheet()
    {
        // The fixture is copied under a lower-case name, and the import still finds it.
        QVERIFY(QFile::copy(QStringLiteral(CONFIG_FIXTURES "/AreaChannelNames.xls"),
                            SiteFolder::path(QStringLiteral("areachannelnames.xls"))));
        SqlTest::exec(
            db(), QStringLiteral("INSERT INTO AreaNames (Area, AreaName) VALUES (5, 'Old'), (40, 'Gone')"));
        SqlTest::exec(db(), QStringLiteral(
                                "INSERT INTO AreaChannels (Area, Channel, Channelname) VALUES (40, 1, 'x')"));
        const SpreadsheetImport::Result result = SpreadsheetImport(db(), SiteFolder::root()).run();
        QVERIFY2(result.ok, qPrintable(result.message));
        // From row 7 to the first empty cell in column A; an existing area keeps a trailing blank.
        QCOMPARE(areaName(5), QStringLiteral("Foyer "));
        QCOMPARE(areaName(12), QStringLiteral("Hall East"));
        // Area 40 keeps only a blank as its name.
        QCOMPARE(areaName(40), QStringLiteral(" "));
        QCOMPARE(areaName(99), QString());
        QCOMPARE(areaName(7), QString());
        QCOMPARE(channelName(5, 1), QStringLiteral("Downlights"));
        QCOMPARE(channelName(5, 2), QStringLiteral("Wall washers"));
        // Only two channel rows remain, so the old channel of area 40 is gone.
        QCOMPARE(count(QStringLiteral("AreaChannels")), 2);
        QCOMPARE(result.message,
                 QStringLiteral("Import finished!\r\n\r\n3 area names and 2 channel names imported."));
    }

    void spreadsheetMissing()
    {
        SqlTest::exec(db(), QStringLiteral("INSERT INTO AreaNames (Area, AreaName) VALUES (5, 'Old')"));
        const SpreadsheetImport::Result result = SpreadsheetImport(db(), SiteFolder::root()).run();
        QVERIFY(!result.ok);
        // The message names the file in upper case. Area 5 keeps its old name.
        QCOMPARE(result.message, QStringLiteral("The files named AreaChannelNames.XLS could not be found"));
        QCOMPARE(areaName(5), QStringLiteral("Old"));

        // A file that is no workbook changes nothing either.
        QFile junk(SiteFolder::path(QStringLiteral("AreaChannelNames.XLS")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a workbook");
        junk.close();
        // A file with the right name that is not a workbook fails without touching area 5.
        QVERIFY(!SpreadsheetImport(db(), SiteFolder::root()).run().ok);
        QCOMPARE(areaName(5), QStringLiteral("Old"));
    }
};

QTEST_MAIN(TestNameImport)
#include "tst_nameimport.moc"
