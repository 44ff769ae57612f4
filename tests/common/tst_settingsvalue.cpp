/*
 * Checks `SettingsValue` on settings files typed by hand, where QSettings alone would split a
 * value at commas or cut it at a semicolon. `text` gives one string: it removes quotes and escapes
 * and drops a comment that starts with a blank and ";". `list` gives the comma-separated items,
 * and `flag` reads a switch, falling back to a default with a warning. `writeFile` gives each case
 * its own numbered file.
 */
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
    void list_data();
    void list();
    void flag_data();
    void flag();

private:
    QString writeFile(const QByteArray &content);

    QTemporaryDir m_dir;
    // Counts the files made so far, giving each case a fresh name.
    int m_files = 0;
};

QString TestSettingsValue::writeFile(const QByteArray &content)
{
    const QString path = m_dir.filePath(QStringLiteral("settings%1.conf").arg(++m_files));
    QFile file(path);
    // Returns an empty path when the file cannot be written in full.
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

    // The commas and blanks come back exactly as typed, as one string.
    QTest::newRow("list unquoted") << QByteArray("[Client]\nSMSAllowedNumbers=+447700900001, +44 7700 900002\n")
                                   << "Client" << "SMSAllowedNumbers" << "+447700900001, +44 7700 900002";
    QTest::newRow("list quoted") << QByteArray("[Client]\nSMSAllowedNumbers=\"+447700900001, +44 7700 900002\"\n")
                                 << "Client" << "SMSAllowedNumbers" << "+447700900001, +44 7700 900002";
    // With no group set, the key carries the section in its path.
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
    // A ";" without a comma: the settings reader alone would cut the value there.
    QTest::newRow("semicolons unquoted")
        << QByteArray("[RoomBooking]\nConnectionString=DRIVER={SQLite3};DATABASE=/srv/bookings.db;\n")
        << "RoomBooking" << "ConnectionString" << "DRIVER={SQLite3};DATABASE=/srv/bookings.db;";
    QTest::newRow("semicolons quoted")
        << QByteArray("[RoomBooking]\nConnectionString=\"DRIVER={SQLite3};DATABASE=/srv/bookings.db;\"\n")
        << "RoomBooking" << "ConnectionString" << "DRIVER={SQLite3};DATABASE=/srv/bookings.db;";
    // A ";" right after a character belongs to the value, even when a blank follows it.
    QTest::newRow("semicolon and blank") << QByteArray("[Client]\nSMSAllowedNumbers=+447700900001; +447700900002\n")
                                         << "Client" << "SMSAllowedNumbers" << "+447700900001; +447700900002";
    // A ";" after a blank starts a comment, and the blanks before it are dropped.
    QTest::newRow("comment after a blank")
        << QByteArray("[Mail]\nTlsMode=starttls        ; starttls (default), tls or none\n") << "Mail" << "TlsMode"
        << "starttls";
    // A quoted value keeps its ";", and the comment after the closing quote is dropped.
    QTest::newRow("comment after a quoted value")
        << QByteArray("[Mail]\nServer=\"smtp;1.example.org\" ; the relay\n") << "Mail" << "Server"
        << "smtp;1.example.org";
    // A value made only of a comment reads as empty.
    QTest::newRow("only a comment") << QByteArray("[Mail]\nServer= ; none yet\n") << "Mail" << "Server" << "";
    QTest::newRow("quoted with escapes") << QByteArray("[Client]\nLabel=\"say \\\"hi\\\", then \\\\go\"\n")
                                         << "Client" << "Label" << "say \"hi\", then \\go";
    // Items quoted one by one come back joined by a bare comma, unlike the unquoted list, which
    // keeps its blanks.
    QTest::newRow("each item quoted") << QByteArray("[Client]\nSerialPortNames=\"ttyUSB0\", \"ttyUSB1\"\n")
                                      << "Client" << "SerialPortNames" << "ttyUSB0,ttyUSB1";
    // When a key appears twice, the last line gives the value.
    QTest::newRow("last line counts") << QByteArray("[Client]\nVTTCPIPLocalIP=127.0.0.5\nVTTCPIPLocalIP=127.0.0.6\n")
                                      << "Client" << "VTTCPIPLocalIP" << "127.0.0.6";
    QTest::newRow("CRLF lines") << QByteArray("[Spreadsheet]\r\nConnect=socket,host=127.0.0.5;urp;\r\n")
                                << "Spreadsheet" << "Connect" << "socket,host=127.0.0.5;urp;";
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

void TestSettingsValue::list_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("expected");

    const QStringList two{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB1")};
    // Items are split at commas and trimmed; quotes around the whole list or around each item are
    // removed.
    QTest::newRow("unquoted") << QByteArray("SerialPortNames=/dev/ttyUSB0, /dev/ttyUSB1") << two;
    QTest::newRow("quoted") << QByteArray("SerialPortNames=\"/dev/ttyUSB0, /dev/ttyUSB1\"") << two;
    QTest::newRow("each quoted") << QByteArray("SerialPortNames=\"/dev/ttyUSB0\" , \"/dev/ttyUSB1\"") << two;
    QTest::newRow("no blanks") << QByteArray("SerialPortNames=/dev/ttyUSB0,/dev/ttyUSB1") << two;
    QTest::newRow("one") << QByteArray("SerialPortNames=\"ttyUSB0\"") << QStringList{"ttyUSB0"};
    // An empty item stays as an empty string in its place.
    QTest::newRow("empty item keeps its place") << QByteArray("SerialPortNames=, ttyUSB1")
                                                << QStringList{"", "ttyUSB1"};
    // An empty value, quoted or not, gives no items rather than one empty item.
    QTest::newRow("empty") << QByteArray("SerialPortNames=") << QStringList();
    QTest::newRow("empty quoted") << QByteArray("SerialPortNames=\"\"") << QStringList();
    QTest::newRow("missing") << QByteArray("Other=1") << QStringList();
}

void TestSettingsValue::list()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, expected);
    QSettings store(writeFile("[Client]\n" + line + "\n"), QSettings::IniFormat);
    store.beginGroup(QStringLiteral("Client"));
    QCOMPARE(SettingsValue::list(store, QStringLiteral("SerialPortNames")), expected);
}

void TestSettingsValue::flag_data()
{
    QTest::addColumn<QByteArray>("line");
    // `absent` is the value returned when the key is missing, empty or not a switch.
    QTest::addColumn<bool>("absent");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("warning");

    QTest::newRow("1") << QByteArray("useWatchDog=1") << false << true << "";
    // An explicit "0" wins over a default of on.
    QTest::newRow("0") << QByteArray("useWatchDog=0") << true << false << "";
    QTest::newRow("true") << QByteArray("useWatchDog=true") << false << true << "";
    // Switches are read in any case, with blanks trimmed.
    QTest::newRow("TRUE spaced") << QByteArray("useWatchDog= TRUE ") << false << true << "";
    QTest::newRow("False") << QByteArray("useWatchDog=False") << true << false << "";
    // An empty value counts as absent, so the default of on is kept.
    QTest::newRow("empty") << QByteArray("useWatchDog=") << true << true << "";
    QTest::newRow("missing") << QByteArray("Other=1") << false << false << "";
    // A value that is not a switch falls back to the default, and the warning says which value was
    // taken: here off.
    QTest::newRow("yes") << QByteArray("useWatchDog=yes") << false << false
                         << "The setting Client/useWatchDog=yes is not a switch (1/0 or true/false); it is taken as off";
    // The same fallback with a default of on; "2" is not read as a number.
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
