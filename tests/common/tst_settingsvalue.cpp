#include "settingsvalue.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Settings files written by hand, exactly as a person types them: with and without quotes, with
// commas and semicolons in the value, switches in either spelling.
class TestSettingsValue : public QObject
{
    Q_OBJECT

private slots:
    void oneText_data();
    void oneText();
    void flag_data();
    void flag();

private:
    QString writeFile(const QByteArray &content);

    QTemporaryDir m_dir;
    int m_files = 0;
};

QString TestSettingsValue::writeFile(const QByteArray &content)
{
    const QString path = m_dir.filePath(QStringLiteral("settings%1.conf").arg(++m_files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

void TestSettingsValue::oneText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("list unquoted") << QByteArray("[Client]\nSMSAllowedNumbers=+447700900001, +44 7700 900002\n")
                                   << "Client" << "SMSAllowedNumbers" << "+447700900001, +44 7700 900002";
    QTest::newRow("list quoted") << QByteArray("[Client]\nSMSAllowedNumbers=\"+447700900001, +44 7700 900002\"\n")
                                 << "Client" << "SMSAllowedNumbers" << "+447700900001, +44 7700 900002";
    QTest::newRow("connect unquoted") << QByteArray("[Spreadsheet]\nConnect=socket,host=127.0.0.1,port=2002;urp;\n")
                                      << "" << "Spreadsheet/Connect" << "socket,host=127.0.0.1,port=2002;urp;";
    QTest::newRow("connect quoted") << QByteArray("[Spreadsheet]\nConnect=\"socket,host=127.0.0.1,port=2002;urp;\"\n")
                                    << "" << "Spreadsheet/Connect" << "socket,host=127.0.0.1,port=2002;urp;";
    QTest::newRow("password with a comma")
        << QByteArray("[Other]\nPassword=x\n[RoomBooking]\nPassword=se,cret , too\n") << "RoomBooking" << "Password"
        << "se,cret , too";
    QTest::newRow("plain") << QByteArray("[Client]\nVTTCPIPLocalIP=127.0.0.5\n") << "Client" << "VTTCPIPLocalIP"
                           << "127.0.0.5";
    QTest::newRow("top level") << QByteArray("Document=/srv/a,b.ods\n") << "" << "Document" << "/srv/a,b.ods";
    QTest::newRow("absent") << QByteArray("[Client]\nOther=1\n") << "Client" << "Missing" << "";
}

void TestSettingsValue::oneText()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QSettings store(writeFile(file), QSettings::IniFormat);
    if (!group.isEmpty())
        store.beginGroup(group);
    QCOMPARE(SettingsValue::text(store, key), expected);
}

void TestSettingsValue::flag_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("absent");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("warning");

    QTest::newRow("1") << QByteArray("useWatchDog=1") << false << true << "";
    QTest::newRow("0") << QByteArray("useWatchDog=0") << true << false << "";
    QTest::newRow("true") << QByteArray("useWatchDog=true") << false << true << "";
    QTest::newRow("TRUE spaced") << QByteArray("useWatchDog= TRUE ") << false << true << "";
    QTest::newRow("False") << QByteArray("useWatchDog=False") << true << false << "";
    QTest::newRow("empty") << QByteArray("useWatchDog=") << true << true << "";
    QTest::newRow("missing") << QByteArray("Other=1") << false << false << "";
    QTest::newRow("yes") << QByteArray("useWatchDog=yes") << false << false
                         << "The setting Client/useWatchDog=yes is not a switch (1/0 or true/false); it is taken as off";
    QTest::newRow("2") << QByteArray("useWatchDog=2") << true << true
                       << "The setting Client/useWatchDog=2 is not a switch (1/0 or true/false); it is taken as on";
}

void TestSettingsValue::flag()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, absent);
    QFETCH(bool, expected);
    QFETCH(QString, warning);
    QSettings store(writeFile("[Client]\n" + line + "\n"), QSettings::IniFormat);
    store.beginGroup(QStringLiteral("Client"));
    QString said;
    QCOMPARE(SettingsValue::flag(store, QStringLiteral("useWatchDog"), absent, &said), expected);
    QCOMPARE(said, warning);
}

QTEST_GUILESS_MAIN(TestSettingsValue)
#include "tst_settingsvalue.moc"
