/*
 * Checks that `SettingsFile::write` changes only the lines for the given keys in a hand-kept INI
 * file. Comments, spacing, line ends, order and permissions stay as they were, and a file whose
 * values already match is left untouched. `writeFile` gives each case its own numbered file in one
 * temporary folder. After every write, `SettingsFile::read`, QSettings and `SettingsValue::text`
 * must read the value back.
 */
#include "settingsfile.h"
#include "settingsvalue.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// A program's own values written into a settings file a person keeps by hand: the lines it
// changes, and nothing else.
class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void write_data();
    void write();
    void unchangedFileIsNotWritten();
    void keepsThePermissions();
    void valuesReadBack_data();
    void valuesReadBack();
    void settingsObjectsSeeTheNewValue();

private:
    QString writeFile(const QByteArray &content);
    static QByteArray contents(const QString &path);

    QTemporaryDir m_dir;
    // Counts the files made so far, giving each case a fresh name.
    int m_files = 0;
};

QString TestSettingsFile::writeFile(const QByteArray &content)
{
    const QString path = m_dir.filePath(QStringLiteral("settings%1.conf").arg(++m_files));
    QFile file(path);
    // Returns an empty path when the file cannot be written in full.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

QByteArray TestSettingsFile::contents(const QString &path)
{
    QFile file(path);
    // A marker text instead of empty bytes, so an unreadable file cannot match an expected empty
    // file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The whole file after the change, byte for byte.
void TestSettingsFile::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    const QByteArray handWritten = "; front desk\n"
                                   "[Client]\n"
                                   "SerialPortNames=ttyUSB0, ttyUSB1\n"
                                   "VantorelTop=3000   ; by hand\n"
                                   "\n"
                                   "; the spreadsheet on the office PC\n"
                                   "[Spreadsheet]\n"
                                   "Connect=socket,host=127.0.0.5,port=2002;urp;\n"
                                   "Document=\"/srv/a,b.ods\"\n";
    // Writing the value already stored leaves the file byte for byte the same, even though the
    // value holds commas and semicolons.
    QTest::newRow("same value: nothing changes") << handWritten << "Spreadsheet/Connect"
                                                 << "socket,host=127.0.0.5,port=2002;urp;" << handWritten;
    // The stored value is in quotes, but it compares equal to the unquoted text, so nothing is
    // rewritten.
    QTest::newRow("same quoted value") << handWritten << "Spreadsheet/Document"
                                       << "/srv/a,b.ods" << handWritten;
    QTest::newRow("changed in place, comment kept")
        << handWritten << "Client/VantorelTop"
        << "1500" << QByteArray(handWritten).replace("VantorelTop=3000   ;", "VantorelTop=1500   ;");
    QTest::newRow("new key after the section's last key")
        << handWritten << "Client/LastMessageIn"
        << "5A 01 02"
        << QByteArray(handWritten).replace("; by hand\n", "; by hand\nLastMessageIn=5A 01 02\n");
    QTest::newRow("new section at the end")
        << handWritten << "Mail/Server"
        << "smtp.example.org" << handWritten + "\n[Mail]\nServer=smtp.example.org\n";
    QTest::newRow("a value with commas is quoted")
        << QByteArray("[Client]\nSMSAllowedNumbers=\n") << "Client/SMSAllowedNumbers"
        << "+4477, +4478" << QByteArray("[Client]\nSMSAllowedNumbers=\"+4477, +4478\"\n");
    QTest::newRow("the last of two lines") << QByteArray("[Client]\nA=1\nA=2\n") << "Client/A"
                                           << "3" << QByteArray("[Client]\nA=1\nA=3\n");
    QTest::newRow("a section given twice")
        << QByteArray("[Client]\nA=1\n[Mail]\nB=2\n[Client]\nC=3\n") << "Client/D"
        << "4" << QByteArray("[Client]\nA=1\n[Mail]\nB=2\n[Client]\nC=3\nD=4\n");
    QTest::newRow("CR LF lines stay so") << QByteArray("[Client]\r\nA=1\r\n[Mail]\r\nB=2\r\n") << "Client/C"
                                         << "3" << QByteArray("[Client]\r\nA=1\r\nC=3\r\n[Mail]\r\nB=2\r\n");
    QTest::newRow("no line end at the end") << QByteArray("[Client]\nA=1") << "Client/B"
                                            << "2" << QByteArray("[Client]\nA=1\nB=2\n");
    QTest::newRow("a quoted value over two lines")
        << QByteArray("[Client]\nA=\"one\ntwo\"\nB=1\n") << "Client/B"
        << "2" << QByteArray("[Client]\nA=\"one\ntwo\"\nB=2\n");
    QTest::newRow("no file yet") << QByteArray() << "Client/A"
                                 << "1" << QByteArray("[Client]\nA=1\n");
}

void TestSettingsFile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    // An empty `before` means no file: the path lies in a folder that does not exist yet, so the
    // write must create both the folder and the file.
    const QString path = before.isEmpty()
                             ? m_dir.filePath(QStringLiteral("new%1/settings.conf").arg(++m_files))
                             : writeFile(before);
    QString error;
    QVERIFY2(SettingsFile::write(path, {{key, value}}, &error), qPrintable(error));
    QCOMPARE(contents(path), after);
    bool found = false;
    QCOMPARE(SettingsFile::read(path, key, &found), value);
    // `read` also reports through `found` that the key exists.
    QVERIFY(found);
}

void TestSettingsFile::unchangedFileIsNotWritten()
{
    const QString path = writeFile("[Client]\nVantorelTop=3000\n");
    // An hour ago: a new write would show.
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Moves the modification time an hour back, so a rewrite would show as a newer time even
        // where timestamps are coarse.
        QVERIFY(file.setFileTime(QFileInfo(path).lastModified().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    }
    const QDateTime before = QFileInfo(path).lastModified();
    QVERIFY(SettingsFile::write(path, {{QStringLiteral("Client/VantorelTop"), QStringLiteral("3000")}}));
    // An unchanged time means the file was not rewritten.
    QCOMPARE(QFileInfo(path).lastModified(), before);
}

void TestSettingsFile::keepsThePermissions()
{
    const QString path = writeFile("[Client]\nA=1\n");
    // Owner-only permissions. The checks after the write show that it keeps them and does not add
    // group or other access.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(SettingsFile::write(path, {{QStringLiteral("Client/A"), QStringLiteral("2")}}));
    QCOMPARE(contents(path), QByteArray("[Client]\nA=2\n"));
    const QFile::Permissions kept = QFile::permissions(path);
    QVERIFY(kept.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(!(kept & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
}

// Whatever a program writes, the settings reader and the hand-written reading both read back.
void TestSettingsFile::valuesReadBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "127.0.0.5";
    QTest::newRow("empty") << "";
    QTest::newRow("commas") << "+447700900001, +44 7700 900002";
    QTest::newRow("semicolons") << "socket,host=127.0.0.1,port=2002;urp;";
    QTest::newRow("blanks around") << "  padded  ";
    QTest::newRow("quotes and backslashes") << "say \"hi\" \\ there";
    QTest::newRow("line ends and tabs") << "one\ntwo\r\tthree";
    // The literal is split so the hex escape ends after "01"; otherwise "\x01b2" would be read as
    // one longer escape.
    QTest::newRow("control before a hex digit") << QStringLiteral("a\x01"
                                                                  "b2");
    QTest::newRow("not ASCII") << "Büro Süd, 2. Stock";
}

void TestSettingsFile::valuesReadBack()
{
    QFETCH(QString, value);
    const QString path = writeFile("; kept\n[Client]\nOther=1\n");
    QVERIFY(SettingsFile::write(path, {{QStringLiteral("Client/Value"), value}}));
    QSettings store(path, QSettings::IniFormat);
    QCOMPARE(store.value(QStringLiteral("Client/Value")).toString(), value);
    QCOMPARE(SettingsValue::text(store, QStringLiteral("Client/Value")), value);
    // The comment and the existing key stay first, and the new key is appended after `Other=1`.
    QVERIFY(contents(path).startsWith("; kept\n[Client]\nOther=1\nValue="));
}

void TestSettingsFile::settingsObjectsSeeTheNewValue()
{
    const QString path = writeFile("[Client]\nA=1\n");
    QSettings longLived(path, QSettings::IniFormat);
    longLived.beginGroup(QStringLiteral("Client"));
    QCOMPARE(longLived.value(QStringLiteral("A")).toString(), QStringLiteral("1"));
    // The key is relative to the object's current group "Client", so this writes Client/A.
    QVERIFY(SettingsFile::write(longLived, {{QStringLiteral("A"), QStringLiteral("22")}}));
    // The long-lived object sees the new value right after the write, as a fresh QSettings on the
    // same file does.
    QCOMPARE(longLived.value(QStringLiteral("A")).toString(), QStringLiteral("22"));
    QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Client/A")).toString(),
             QStringLiteral("22"));
    QCOMPARE(contents(path), QByteArray("[Client]\nA=22\n"));
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
