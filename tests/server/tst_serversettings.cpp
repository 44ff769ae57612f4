/*
 * Checks that ServerSettings changes a hand-written settings file as little as possible. The test
 * writes a file with comments, a trailing remark, a lower-case section name and a quoted value. It
 * then sets several values equal to those already stored, changes one value, adds a new section,
 * syncs, and compares the file byte for byte. path and contents find and read the native
 * user-scope file, and the test removes it at the end.
 */
#include "serversettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

// The server's settings file is written by hand and by the server's windows: the server changes
// only the lines of the values it changes, whatever spelling the file uses for them.
class TestServerSettings : public QObject
{
    Q_OBJECT

    static QString path()
    {
        // The QSettings uses the same organisation and application as ServerSettings, so the path
        // names the file ServerSettings is expected to read and write.
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, ServerSettings::Organisation,
                         ServerSettings::Application)
            .fileName();
    }

    static QByteArray contents()
    {
        QFile file(path());
        // A missing or unreadable file gives an empty array, so the byte comparison in the test
        // fails instead of this helper.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void writesOnlyWhatChanged()
    {
        // The directory may not exist yet on a fresh profile, and writing the file below would
        // fail without it.
        QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
        const QByteArray written = "; bus server in the plant room\n"
                                   "[comms]\n"
                                   "Baud=9600\n"
                                   "LocalIP=127.0.0.2   ; the server's own address\n"
                                   "[Administration]\n"
                                   "AllowedHosts=127.0.0.7, 127.0.0.8;127.0.0.9\n"
                                   "NetworkCommand=\"/usr/bin/nmcli\"\n"
                                   "[Options]\n"
                                   "ShowAreaDiagnostics=true\n"
                                   "[Position]\n"
                                   "Left=0\n";
        {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(written), written.size());
        }

        ServerSettings s;
        // AllowedHosts mixes commas, a semicolon and spaces, and all three addresses must come out
        // as separate entries.
        QCOMPARE(s.comms().adminHosts, (QStringList{"127.0.0.7", "127.0.0.8", "127.0.0.9"}));
        // Setting a value equal to the stored one, even under a differently cased section, must
        // leave its line untouched. Only the Left change and the new section alter the file.
        QVERIFY(s.setValue(QStringLiteral("Comms"), QStringLiteral("Baud"), QStringLiteral("9600")));
        QVERIFY(s.setFlag(QStringLiteral("Options"), QStringLiteral("ShowAreaDiagnostics"), true));
        QVERIFY(s.setValue(QStringLiteral("Administration"), QStringLiteral("NetworkCommand"),
                           QStringLiteral("/usr/bin/nmcli")));
        QVERIFY(s.setValue(QStringLiteral("Position"), QStringLiteral("Left"), QStringLiteral("1500")));
        QVERIFY(s.setValue(QStringLiteral("ReleaseRate"), QStringLiteral("Time"), QStringLiteral("80")));
        s.sync();
        // The expected bytes are the original text with only Left=0 replaced and [ReleaseRate]
        // appended at the end. The comments, the remark after LocalIP, the quotes and the
        // lower-case [comms] must all survive.
        QCOMPARE(contents(),
                 QByteArray(written).replace("Left=0", "Left=1500") + "\n[ReleaseRate]\nTime=80\n");
        // Lookups ignore the case of section and key: position/left finds Left under [Position].
        QCOMPARE(s.value(QStringLiteral("position"), QStringLiteral("left")), QStringLiteral("1500"));
        QCOMPARE(s.value(QStringLiteral("Releaserate"), QStringLiteral("Time")), QStringLiteral("80"));
        QVERIFY(QFile::remove(path()));
    }
};

QTEST_GUILESS_MAIN(TestServerSettings)
#include "tst_serversettings.moc"
