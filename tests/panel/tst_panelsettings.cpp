/*
 * Tests PanelSettings, both on a file on disk and on text in memory. GetParameters either writes
 * the default file and loads it or reads an existing one; read() parses text, returns false on the
 * first bad line and writes a message through its error pointer. The data rows name a setting by a
 * key that keys() maps to a field, so one row can check any field. The fade test passes a parsed
 * fade to PanelPacket::presetRecall to pin the bytes it puts on the bus.
 */
#include "panelpacket.h"
#include "panelsettings.h"
#include "velonpacket.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Beamtile.ini: the default file, every key's conversion and failure, comments.
class TestPanelSettings : public QObject
{
    Q_OBJECT

private slots:
    // The path lies in a subdirectory that does not exist yet, so GetParameters succeeds here only
    // if it makes the directory as well as the file.
    void aMissingFileIsWrittenWithTheDefaults()
    {
        // QTemporaryDir deletes its directory when destroyed, so nothing written here outlives the
        // test.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/Beamtile.ini"));
        PanelSettings s;
        QString error;
        QVERIFY2(s.GetParameters(path, &error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The file must match defaultFile() byte for byte, so the checks below pin that text's
        // layout: three leading spaces, kept padding spaces, and a CRLF after every line, the last
        // line included.
        QCOMPARE(text, PanelSettings::defaultFile());
        QVERIFY(text.endsWith("   BeamtileisStartedFadeTime=5\r\n"));
        QVERIFY(text.contains("\r\n   Area to Control=1                 \r\n"));
        QVERIFY(text.contains("\r\n   ShutdownAtThisTime=                       \r\n"));
        // Equal counts mean every newline belongs to a CRLF pair, so no line ends in a bare LF.
        QCOMPARE(text.count("\r\n"), text.count('\n'));

        QCOMPARE(s.AreaToControl, 1);
        QCOMPARE(s.RemoteHost, QStringLiteral("192.168.0.2"));
        QVERIFY(s.FollowScreenSaver);
        QCOMPARE(s.PowerSaveSuspend, 30);
        QCOMPARE(s.PowerSavePreset, 3);
        QCOMPARE(s.ButtonLabel[1], QStringLiteral("Mid"));
        QCOMPARE(s.ButtonPreset[3], 4);
        QVERIFY(s.IgnorePowerSaveInPreset[4]);
        // Exactly one preset is on the ignore list, and the line above shows that it is preset 4.
        QCOMPARE(std::count(s.IgnorePowerSaveInPreset.begin(), s.IgnorePowerSaveInPreset.end(), true), 1);
        QCOMPARE(s.CleanUpAtThisTime, QTime(23, 0));
        QCOMPARE(s.CleanUpPreset, 4);
        QCOMPARE(s.CleanUpFadeTime, 5);
        QCOMPARE(s.PowerSaveFadeOutTime, 5);
        QCOMPARE(s.PowerSaveFadeInTime, 1);
        QCOMPARE(s.ButtonPresetFadeTime, 1);
        // The default file has a ShutdownAtThisTime= line with only spaces after it, and that
        // reads as no shutdown time.
        QVERIFY(s.ShutdownTimeBlank);
        QCOMPARE(s.ShutdownWarninginSeconds, 600);
        QCOMPARE(s.WindowsisClosingPreset, 4);
        QCOMPARE(s.BeamtileisStartedPreset, 1);
        QCOMPARE(s.BeamtileisStartedFadeTime, 5);

        // An existing file is read as it is, never rewritten.
        file.close();
        // Truncating leaves a single key in place of the whole default text.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("RemoteHost=127.0.0.9\r\n");
        file.close();
        PanelSettings again;
        QVERIFY(again.GetParameters(path, &error));
        QCOMPARE(again.RemoteHost, QStringLiteral("127.0.0.9"));
        // A key missing from an existing file reads as 0, not as the default file's 1, so defaults
        // are not merged into a file that is already there.
        QCOMPARE(again.AreaToControl, 0);
    }

    // Each row gives the text for read(), a key from the map in keys(), and the value expected
    // under that key.
    void keys_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        // The key matches in any letter case, and the spaces in front of it are skipped.
        QTest::newRow("any case, leading text")
            << QByteArray("   REMOTEHOST=10.0.0.7\r\n") << "RemoteHost" << QVariant("10.0.0.7");
        // The value has 25 characters, and only the first 20 are kept.
        QTest::newRow("value cut at 20") << QByteArray("remotehost=abcdefghijklmnopqrstuvwxy") << "RemoteHost"
                                         << QVariant("abcdefghijklmnopqrst");
        QTest::newRow("last line wins")
            << QByteArray("Area to Control=3\nArea to Control=7 ") << "AreaToControl" << QVariant(7);
        // Only the leading number, 12.5, is taken. It rounds half to even, to 12, and the text
        // after it is dropped with no error.
        QTest::newRow("leading number, half to even")
            << QByteArray("Area to Control=  12.5xyz") << "AreaToControl" << QVariant(12);
        // A blank button preset is 0, though a blank area or a blank whole number fails (see
        // failures_data).
        QTest::newRow("blank preset is 0") << QByteArray("Button1Preset=") << "Button1Preset" << QVariant(0);
        QTest::newRow("area 0 on purpose: every area")
            << QByteArray("Area to Control= 0   ") << "AreaToControl" << QVariant(0);
        QTest::newRow("area 255 is the highest")
            << QByteArray("Area to Control=255") << "AreaToControl" << QVariant(255);
        QTest::newRow("preset 96 is the highest")
            << QByteArray("Button1Preset=96") << "Button1Preset" << QVariant(96);
        QTest::newRow("preset 0 on purpose: nothing")
            << QByteArray("Button1Preset=0") << "Button1Preset" << QVariant(0);
        // A fade above 1200 s is kept: the recall sends it as 1200 s (see longFadesAreSentAs1200Seconds).
        QTest::newRow("fade 1200") << QByteArray("ButtonPresetFadeTime=1200") << "ButtonPresetFadeTime"
                                   << QVariant(1200);
        // 1200.5 rounds half to even, down to 1200, rather than up to 1201.
        QTest::newRow("fade 1200.5, half to even")
            << QByteArray("CleanUpFadeTime=1200.5") << "CleanUpFadeTime" << QVariant(1200);
        QTest::newRow("fade 1500") << QByteArray("BeamtileisStartedFadeTime=1500")
                                   << "BeamtileisStartedFadeTime" << QVariant(1500);
        QTest::newRow("whole number")
            << QByteArray("PowerSaveSuspend= 45 ") << "PowerSaveSuspend" << QVariant(45);
        QTest::newRow("label trimmed")
            << QByteArray("Button1Label=   Evening light   ") << "Button1Label" << QVariant("Evening light");
        QTest::newRow("time h:mm") << QByteArray("CleanUpAtThisTime=7:30") << "CleanUpAtThisTime"
                                   << QVariant(QTime(7, 30));
        QTest::newRow("time h:mm:ss")
            << QByteArray("CleanUpAtThisTime=21:05:15") << "CleanUpAtThisTime" << QVariant(QTime(21, 5, 15));
        QTest::newRow("FollowScreenSaver=False is off")
            << QByteArray("FollowScreenSaver=False") << "FollowScreenSaver" << QVariant(false);
        QTest::newRow("FollowScreenSaver=true is on")
            << QByteArray("FollowScreenSaver=true  ") << "FollowScreenSaver" << QVariant(true);
        // With no ShutdownAtThisTime key at all, ShutdownTimeBlank keeps its starting value.
        QTest::newRow("no shutdown key: none")
            << QByteArray("ShutdownWarninginSeconds=5") << "ShutdownTimeBlank" << QVariant(true);
        // A value of only spaces counts as blank.
        QTest::newRow("blank shutdown: none")
            << QByteArray("ShutdownAtThisTime=    ") << "ShutdownTimeBlank" << QVariant(true);
        QTest::newRow("shutdown time")
            << QByteArray("ShutdownAtThisTime=18:30") << "ShutdownAtThisTime" << QVariant(QTime(18, 30));
        // Lines that start with ';' or '#', even after spaces, are skipped, so RemoteHost keeps
        // the empty value of a fresh PanelSettings.
        QTest::newRow("a comment is no setting")
            << QByteArray("; RemoteHost=10.9.9.9\n  # RemoteHost=10.8.8.8") << "RemoteHost" << QVariant("");
        // Each line adds one preset to the set. 0 and 300 add nothing and raise no error, and the
        // result is listed in rising order by the loop in keys().
        QTest::newRow("ignore list adds up")
            << QByteArray("IgnorePowerSaveifinPreset=4\nIgnorePowerSaveifinPreset=7\n"
                          "IgnorePowerSaveifinPreset=0\nIgnorePowerSaveifinPreset=300")
            << "ignored" << QVariant("4,7");
    }

    void keys()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        PanelSettings s;
        QString error;
        // read() takes the text straight from memory, so no file is touched.
        QVERIFY2(s.read(text, &error), qPrintable(error));
        QStringList ignored;
        // The ignore list is 256 flags indexed by preset number. Walking it from 0 up joins the
        // set presets in rising order, here "4,7".
        for (int i = 0; i < 256; ++i) {
            if (s.IgnorePowerSaveInPreset[std::size_t(i)])
                ignored << QString::number(i);
        }
        const QMap<QString, QVariant> fields = {
            {"RemoteHost", s.RemoteHost},
            {"AreaToControl", s.AreaToControl},
            {"Button1Preset", s.ButtonPreset[0]},
            {"PowerSaveSuspend", s.PowerSaveSuspend},
            {"ButtonPresetFadeTime", s.ButtonPresetFadeTime},
            {"CleanUpFadeTime", s.CleanUpFadeTime},
            {"BeamtileisStartedFadeTime", s.BeamtileisStartedFadeTime},
            {"Button1Label", s.ButtonLabel[0]},
            {"CleanUpAtThisTime", s.CleanUpAtThisTime},
            {"FollowScreenSaver", s.FollowScreenSaver},
            {"ShutdownTimeBlank", s.ShutdownTimeBlank},
            {"ShutdownAtThisTime", s.ShutdownAtThisTime},
            {"ignored", ignored.join(QLatin1Char(','))},
        };
        // A key missing from the map gives an empty QVariant, which equals none of the expected
        // values, so a mistyped key fails the row.
        QCOMPARE(fields.value(field), value);
    }

    // A long fade from the file reaches the bus as the longest fade the recall carries, 1200 s,
    // as the panel hands its fades to the recall.
    void longFadesAreSentAs1200Seconds_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("1200.5") << QByteArray("BeamtileisStartedFadeTime=1200.5");
        QTest::newRow("1500") << QByteArray("BeamtileisStartedFadeTime=1500");
        // 32767 is the largest signed 16-bit number. It still parses, and it is still sent as 1200
        // s.
        QTest::newRow("16-bit limit") << QByteArray("BeamtileisStartedFadeTime=32767");
    }

    void longFadesAreSentAs1200Seconds()
    {
        QFETCH(QByteArray, text);
        PanelSettings s;
        QString error;
        // presetRecall takes its fade as text, so the parsed whole number is passed through
        // QString::number below.
        QVERIFY2(s.read(text, &error), qPrintable(error));
        // 1200 s: b3 = 0x60 (96), b5 = 0xEA (234).
        QCOMPARE(VelonPacket::trimmedText(
                     PanelPacket::presetRecall(1, 1, QString::number(s.BeamtileisStartedFadeTime))),
                 QStringLiteral("1C 01 60 00 EA 00 FF 9A"));
    }

    void failures_data()
    {
        // reason only has to appear somewhere in the message, so a short row checks just the kind
        // of failure.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("blank whole number")
            << QByteArray("\n\nPowerSaveSuspend=") << "line 3: \"PowerSaveSuspend=\" - type mismatch";
        QTest::newRow("text whole number") << QByteArray("CleanUpPreset=four") << "type mismatch";
        // Read as 0 these would reach every area of the building.
        QTest::newRow("area not a number") << QByteArray("RemoteHost=10.0.0.7\r\n   Area to Control=abc\r\n")
                                           << "line 2: \"Area to Control=abc\" - type mismatch";
        // Unlike a blank button preset, a blank area is an error.
        QTest::newRow("blank area") << QByteArray("Area to Control=   ") << "type mismatch";
        QTest::newRow("preset not a number") << QByteArray("Button2Preset=two") << "type mismatch";
        // Anything past the 16-bit limit is reported as an overflow, not as out of range.
        QTest::newRow("number beyond 16 bits") << QByteArray("Area to Control=40000") << "overflow";
        QTest::newRow("whole number beyond 16 bits")
            << QByteArray("ShutdownWarninginSeconds=99999") << "overflow";
        // A byte on the bus would take these modulo 256: area -3 is area 253, 300 is 44.
        QTest::newRow("area below 0") << QByteArray("RemoteHost=10.0.0.7\r\n   Area to Control=-3\r\n")
                                      << "line 2: \"Area to Control=-3\" - out of range: from 0 to 255";
        QTest::newRow("area above 255") << QByteArray("Area to Control=300") << "out of range";
        // Rounding comes before the range check: 255.5 rounds half to even to 256, which is then
        // rejected.
        QTest::newRow("area 255.5 is 256") << QByteArray("Area to Control=255.5") << "out of range";
        // The message gives the allowed range for button presets, 0 to 96.
        QTest::newRow("button preset 97") << QByteArray("Button3Preset=97") << "out of range: from 0 to 96";
        QTest::newRow("negative button preset") << QByteArray("Button1Preset=-1") << "out of range";
        QTest::newRow("power-save preset 97") << QByteArray("PowerSavePreset=97") << "out of range";
        QTest::newRow("clean-up preset 100") << QByteArray("CleanUpPreset=100") << "out of range";
        QTest::newRow("closing preset 97") << QByteArray("WindowsisClosingPreset=97") << "out of range";
        // The start preset is rejected at 256.
        QTest::newRow("start preset 256") << QByteArray("BeamtileisStartedPreset=256") << "out of range";
        QTest::newRow("negative fade") << QByteArray("PowerSaveFadeInTime=-1") << "out of range";
        QTest::newRow("fade beyond 16 bits") << QByteArray("WindowsisClosingFadeTime=40000") << "overflow";
        QTest::newRow("negative warning") << QByteArray("ShutdownWarninginSeconds=-5") << "out of range";
        QTest::newRow("negative suspension") << QByteArray("PowerSaveSuspend=-1") << "out of range";
        // A blank time of day is an error here, though ShutdownAtThisTime may be blank.
        QTest::newRow("blank time") << QByteArray("CleanUpAtThisTime=") << "not a time of day";
        QTest::newRow("bad time") << QByteArray("ShutdownAtThisTime=25:00") << "not a time of day";
        QTest::newRow("bad switch") << QByteArray("FollowScreenSaver=Maybe") << "True or False";
    }

    void failures()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        PanelSettings s;
        QString error;
        // read() must report failure; the field values it leaves behind are not checked.
        QVERIFY(!s.read(text, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }
};

// The tests need no windows, so they run without a GUI application.
QTEST_GUILESS_MAIN(TestPanelSettings)
#include "tst_panelsettings.moc"
