/*
 * Tests the SMS side against a site configuration database that init seeds with area, preset and
 * macro names. SmsMessage::fromReport turns a modem read report into sender and text.
 * SmsCommandLanguage handles a message through four callbacks: a database getter, a current-preset
 * lookup, a preset recall and a macro run. The last two record into m_actions, and the replies are
 * compared text by text. listTexts cuts name lists into texts bounded by MaxTextLength and
 * MaxTexts, and SmsAllowList decides which senders are allowed.
 */
#include "configdatabase.h"
#include "configsite.h"
#include "smsallowlist.h"
#include "smscommandlanguage.h"
#include "smsmessage.h"
#include "sqlitedatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// The SMS command language over a site's name tables: each text as the modem reports it, the
// action taken and the replies; the list replies cut into texts; the allow-list.
class TestSmsCommandLanguage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void report_data();
    void report();
    void command_data();
    void command();
    void listTexts_data();
    void listTexts();
    void longListStopsAtTwentyTexts();
    void allowList_data();
    void allowList();

private:
    void exec(const QString &sql);
    SmsCommandLanguage language();

    std::unique_ptr<ConfigSite> m_site;
    std::unique_ptr<SqliteDatabase> m_db;
    QStringList m_actions;
};

// qFatal stops the whole run, since a failed seeding statement would make every row meaningless.
void TestSmsCommandLanguage::exec(const QString &sql)
{
    QSqlQuery q(m_db->db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// Area 3 has presets On, Off and Dim; area 5 has only a lower-case "on"; Store (area 7) has no
// preset named on, which the status and list rows rely on.
void TestSmsCommandLanguage::init()
{
    m_site = std::make_unique<ConfigSite>();
    QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
    m_db = std::make_unique<SqliteDatabase>(ConfigDatabase::path(), SqliteDatabase::Mode::ReadWrite);
    QVERIFY(m_db->isOpen());
    exec("INSERT INTO AreaNames (Area, AreaName) VALUES (3, 'Reception'), (5, 'Board Room'), (7, 'Store')");
    exec("INSERT INTO PresetNames (Area, Preset, PresetName) VALUES (3, 1, 'On'), (3, 4, 'Off'), (3, 2, "
         "'Dim'),"
         " (5, 1, 'on'), (7, 2, 'Bright')");
    exec("INSERT INTO Macros (Macro) VALUES ('Lights Off'), ('All On')");
    m_actions.clear();
}

void TestSmsCommandLanguage::cleanup()
{
    // The database handle is closed before the site that holds the file is removed.
    m_db.reset();
    m_site.reset();
}

// The current-preset lookup gives 2 for area 3 and 0 for every other area, so Reception's status
// reads Dim while Board Room's reads unknown.
SmsCommandLanguage TestSmsCommandLanguage::language()
{
    return SmsCommandLanguage(
        {[this] { return m_db->db(); }, [](int area) { return area == 3 ? 2 : 0; },
         [this](int area, int preset) { m_actions << QStringLiteral("recall %1 %2").arg(area).arg(preset); },
         [this](const QString &name) { m_actions << QStringLiteral("run ") + name; }});
}

// An unread report gives the sender and everything after the header line, trailing OK included; an
// already-read report gives no message; a header alone gives an empty text.
void TestSmsCommandLanguage::report_data()
{
    QTest::addColumn<QString>("received");
    QTest::addColumn<bool>("unread");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("unread")
        << "AT+CMGR=3\r\r\n+CMGR: \"REC UNREAD\",\"+447700900123\",,\"24/05/24,12:00:00+04\"\r\n"
           "Reception, On\r\n\r\nOK\r\n"
        << true << "+447700900123"
        << "Reception, On\r\n\r\nOK\r\n";
    QTest::newRow("already read") << "\r\n+CMGR: \"REC READ\",\"+447700900123\",,\"x\"\r\nhi\r\nOK\r\n"
                                  << false << ""
                                  << "";
    QTest::newRow("header only: an empty message")
        << "+CMGR: \"REC UNREAD\",\"+447700900001\",,\"26/12/13,10:00:00+00\"" << true << "+447700900001"
        << "";
}

void TestSmsCommandLanguage::report()
{
    QFETCH(QString, received);
    QFETCH(bool, unread);
    QFETCH(QString, number);
    QFETCH(QString, text);
    const auto message = SmsMessage::fromReport(received);
    QCOMPARE(message.has_value(), unread);
    if (message) {
        QCOMPARE(message->PhoneNumber, number);
        QCOMPARE(message->text, text);
    }
}

// "Reception , On" has its blanks trimmed and matches case-insensitively, giving area 3, preset 1
// and no reply. Unknown names reply "Invalid Command"; a status query on Store or on an unknown
// area gets no reply. The list replies leave out Store, and macros come in the order they were
// inserted, ending with a full stop.
void TestSmsCommandLanguage::command_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("replies");
    const QStringList none;
    const QStringList invalid{"Invalid Command"};
    QTest::newRow("preset, any case and blanks") << "Reception , On\r\n\r\nOK\r\n"
                                                 << QStringList{"recall 3 1"} << none;
    QTest::newRow("preset named in capitals") << "RECEPTION,dim\r\n" << QStringList{"recall 3 2"} << none;
    QTest::newRow("long preset name read in full") << "Store,Bright" << QStringList{"recall 7 2"} << none;
    QTest::newRow("unknown preset") << "Reception,Party\r\n" << none << invalid;
    QTest::newRow("unknown area") << "Garage,On\r\n" << none << invalid;
    QTest::newRow("status") << "Reception,?\r\n" << none << QStringList{"Reception is currently set to Dim"};
    QTest::newRow("status not heard yet") << "board room, ?\r\n"
                                          << none << QStringList{"Status is currently unknown"};
    QTest::newRow("status of an area without on") << "Store,?\r\n" << none << none;
    QTest::newRow("status of no area") << "Garage,?\r\n" << none << none;
    QTest::newRow("macro, lower-cased") << "Lights Off\r\n\r\nOK\r\n"
                                        << QStringList{"run lights off"} << none;
    QTest::newRow("two lines: the first counts") << "All On\r\nplease\r\n"
                                                 << QStringList{"run all on"} << none;
    QTest::newRow("rooms") << "rooms?\r\n"
                           << none << QStringList{"Your Choices Are:\rBoard Room,\rReception"};
    QTest::newRow("areas in capitals") << "AREAS?\r\n"
                                       << none << QStringList{"Your Choices Are:\rBoard Room,\rReception"};
    QTest::newRow("macros") << "macros?\r\n"
                            << none << QStringList{"Your Choices Are:\rLights Off,\rAll On."};
    QTest::newRow("empty") << "\r\n" << none << invalid;
    QTest::newRow("quote in a name") << "Recep'tion\r\n" << none << invalid;
    QTest::newRow("no line end") << "macros?" << none
                                 << QStringList{"Your Choices Are:\rLights Off,\rAll On."};
}

void TestSmsCommandLanguage::command()
{
    QFETCH(QString, text);
    QFETCH(QStringList, actions);
    QFETCH(QStringList, replies);
    // Every reply must go back to the sender's number.
    const QList<SmsReply> sent = language().handle(SmsMessage{QStringLiteral("+447700900123"), text});
    QCOMPARE(m_actions, actions);
    QStringList texts;
    for (const SmsReply &reply : sent) {
        QCOMPARE(reply.number, QStringLiteral("+447700900123"));
        texts << reply.text;
    }
    QCOMPARE(texts, replies);
}

// The heading alone is "Your Choices Are" with no colon; when a second text is needed it carries
// no heading and its last ",\r" is removed.
void TestSmsCommandLanguage::listTexts_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("fullStop");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("no names") << QStringList{} << false << QStringList{"Your Choices Are"};
    QTest::newRow("macros end with a full stop")
        << QStringList{"A"} << true << QStringList{"Your Choices Are:\rA."};
    // 18 + 10 * 14 = 158 characters fill the first text; the eleventh name starts the second.
    QStringList names;
    for (int i = 0; i < 15; ++i)
        names << QStringLiteral("Room %1 abcd").arg(i, 2, 10, QLatin1Char('0'));
    QString first = QStringLiteral("Your Choices Are:\r");
    for (int i = 0; i < 10; ++i)
        first += names.at(i) + QStringLiteral(",\r");
    QString second;
    for (int i = 10; i < 15; ++i)
        second += names.at(i) + QStringLiteral(",\r");
    second.chop(2);
    QTest::newRow("two texts") << names << false << QStringList{first, second};
}

void TestSmsCommandLanguage::listTexts()
{
    QFETCH(QStringList, names);
    QFETCH(bool, fullStop);
    QFETCH(QStringList, texts);
    const QStringList made = SmsCommandLanguage::listTexts(names, fullStop);
    QCOMPARE(made, texts);
    for (const QString &text : made)
        QVERIFY(text.size() <= SmsCommandLanguage::MaxTextLength);
}

// 1000 names would need far more texts; the list is cut at MaxTexts and the last text still ends
// with the full stop.
void TestSmsCommandLanguage::longListStopsAtTwentyTexts()
{
    QStringList names;
    for (int i = 0; i < 1000; ++i)
        names << QStringLiteral("Macro number %1").arg(i);
    const QStringList texts = SmsCommandLanguage::listTexts(names, true);
    QCOMPARE(texts.size(), SmsCommandLanguage::MaxTexts);
    QVERIFY(texts.last().endsWith('.'));
}

// An empty setting allows nobody. Numbers may be separated by commas or semicolons, and blanks
// inside a number are ignored, but the leading + must match; a "+" setting never allows an empty
// sender.
void TestSmsCommandLanguage::allowList_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("empty allows no one") << ""
                                         << "+447700900123" << false;
    QTest::newRow("listed") << "+447700900123, +447700900456"
                            << "+447700900456" << true;
    QTest::newRow("blanks in the setting") << "+44 7700 900123;+1 555"
                                           << "+447700900123" << true;
    QTest::newRow("other number") << "+447700900123"
                                  << "+447700900124" << false;
    QTest::newRow("plus counts") << "+447700900123"
                                 << "447700900123" << false;
    QTest::newRow("empty sender") << "+"
                                  << "" << false;
}

void TestSmsCommandLanguage::allowList()
{
    QFETCH(QString, setting);
    QFETCH(QString, number);
    QFETCH(bool, allowed);
    QCOMPARE(SmsAllowList(setting).allows(number), allowed);
}

QTEST_GUILESS_MAIN(TestSmsCommandLanguage)
#include "tst_smscommandlanguage.moc"
