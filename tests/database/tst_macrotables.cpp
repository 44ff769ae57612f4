/*
 * Exercises MacroTables against a fresh configuration database built by
 * ConfigDatabase::createBlank for each test. Each test fills Macros and the tables its detail
 * lines point at through SqlTest::insert, then checks what readLines returns for a macro name and
 * what findMacro matches. Every test relies on init having set m_db, and on cleanup dropping it
 * before the site goes.
 */
#include "configdatabase.h"
#include "macrotables.h"
#include "sqlitedatabase.h"
#include "sqltest.h"
#include "tempsite.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using SqlTest::insert;

// Qt Test calls init before and cleanup after each private slot, so every test starts from its own
// empty database file.
class TestMacroTables : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void linesComeInLineOrderWithTheirReferences();
    void unknownOrEmptyMacroGivesNoLines();
    void findMacroIgnoresCase_data();
    void findMacroIgnoresCase();
    void readFailureIsReported();

private:
    // Owns the temporary directory that holds the database file for one test.
    std::unique_ptr<TempSite> m_site;
    // Read-write connection to that file; the tests take its QSqlDatabase handle from db().
    std::unique_ptr<SqliteDatabase> m_db;
};

void TestMacroTables::init()
{
    m_site = std::make_unique<TempSite>();
    const QString path = m_site->path(QStringLiteral("vantorel.db"));
    QString error;
    // A failed creation ends the test here with the error text, before the open below is tried.
    QVERIFY2(ConfigDatabase::createBlank(path, &error), qPrintable(error));
    m_db = std::make_unique<SqliteDatabase>(path, SqliteDatabase::Mode::ReadWrite);
    QVERIFY(m_db->isOpen());
}

void TestMacroTables::cleanup()
{
    // The connection goes first, so it is closed while the site that holds its file still exists.
    m_db.reset();
    m_site.reset();
}

void TestMacroTables::linesComeInLineOrderWithTheirReferences()
{
    QSqlDatabase db = m_db->db();
    const qint64 macro = insert(db, QStringLiteral("INSERT INTO Macros (Macro) VALUES ('Lobby Evening')"));
    // The explicit length keeps all 8 bytes, including the embedded zeros, which a C-string
    // conversion would cut at the first zero.
    const QString packet = QString::fromLatin1("\x1c\x05\x64\x00\x00\x00\xff\x7b", 8);
    const qint64 corvessa = insert(
        db, QStringLiteral("INSERT INTO Corvessa (Area, Preset, CorvessaRS232) VALUES (5, 1, ?)"), {packet});
    const qint64 code = insert(db,
                               QStringLiteral("INSERT INTO CustomCodes (CustomCodeName, CustomCodeRS232)"
                                              " VALUES ('Chime', ?)"),
                               {QByteArray("\x5c\xa5\x01\x09\x00\x00\xff\xf6", 8)});
    const qint64 email = insert(db, QStringLiteral("INSERT INTO Emails (EmailName) VALUES ('Report')"));
    const qint64 wav =
        insert(db, QStringLiteral("INSERT INTO WAVfiles (WAVFile) VALUES ('/sounds/bell.wav')"));
    // This row is inserted and then deleted at once, so a detail line can name a WAVfile_ID that
    // no longer exists.
    const qint64 deletedWav =
        insert(db, QStringLiteral("INSERT INTO WAVfiles (WAVFile) VALUES ('/gone.wav')"));
    insert(db, QStringLiteral("DELETE FROM WAVfiles WHERE WAVfile_ID = ?"), {deletedWav});

    // Stored out of key order: the lines must still come back by MacroDetails_ID.
    const QString line = QStringLiteral("INSERT INTO MacrosDetails (MacroDetails_ID, Macro_ID, Corvessa_ID,"
                                        " CustomCode_ID, Email_ID, WAVfile_ID, Delay, SubMacro, TreeView_ID)"
                                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    QVERIFY(insert(db, line, {30, macro, QVariant(), QVariant(), email, deletedWav, 1.5, QVariant(), 17}) >
            0);
    QVERIFY(insert(db, line,
                   {10, macro, corvessa, code, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}) >
            0);
    QVERIFY(insert(db, line,
                   {20, macro, QVariant(), QVariant(), QVariant(), wav, 60, "startup", QVariant()}) > 0);

    QList<MacroTables::Line> lines;
    QString error;
    // The name is asked in a different letter case from the stored 'Lobby Evening', so this also
    // checks that readLines matches regardless of case.
    QVERIFY2(MacroTables::readLines(db, QStringLiteral("LOBBY evening"), &lines, &error), qPrintable(error));
    // The lines were inserted as 30, 10, 20 and must come back as 10, 20, 30; a missing WAV row
    // still yields a line, with an empty field.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].macroDetailsId, 10);
    QCOMPARE(lines[0].corvessaRS232, packet);
    QCOMPARE(lines[0].customCodeRS232, QString::fromLatin1("\x5c\xa5\x01\x09\x00\x00\xff\xf6", 8));
    QCOMPARE(lines[0].delaySeconds, 0.0);
    QCOMPARE(lines[1].wavFile, QStringLiteral("/sounds/bell.wav"));
    QCOMPARE(lines[1].subMacro, QStringLiteral("startup"));
    QCOMPARE(lines[1].delaySeconds, 60.0);
    QCOMPARE(lines[2].emailName, QStringLiteral("Report"));
    QCOMPARE(lines[2].wavFile, QString()); // the row it names was deleted
    QCOMPARE(lines[2].delaySeconds, 1.5);
    QCOMPARE(lines[2].treeViewId, 17);
    QCOMPARE(lines[2].corvessaRS232, QString());
}

void TestMacroTables::unknownOrEmptyMacroGivesNoLines()
{
    insert(m_db->db(), QStringLiteral("INSERT INTO Macros (Macro) VALUES ('Empty')"));
    // The list starts with one default Line, so the emptiness checks prove that readLines clears
    // its output instead of only appending.
    QList<MacroTables::Line> lines{MacroTables::Line{}};
    QVERIFY(MacroTables::readLines(m_db->db(), QStringLiteral("Empty"), &lines));
    QVERIFY(lines.isEmpty());
    // An unknown name is not a failure: readLines returns true with no lines.
    QVERIFY(MacroTables::readLines(m_db->db(), QStringLiteral("No Such Macro"), &lines));
    QVERIFY(lines.isEmpty());
    // A name with a quote in it is just a name.
    QVERIFY(MacroTables::readLines(m_db->db(), QStringLiteral("Bob's macro"), &lines));
}

void TestMacroTables::findMacroIgnoresCase_data()
{
    QTest::addColumn<QString>("asked");
    // An empty expected name means findMacro must find nothing.
    QTest::addColumn<QString>("found"); // "" = none
    QTest::newRow("A-Z") << "NIGHT MODE"
                         << "Night Mode";
    QTest::newRow("lower case") << "day"
                                << "Day";
    // Non-ASCII letters must also match across case, in both directions.
    QTest::newRow("accented capital") << QString::fromUtf8("éclairage") << QString::fromUtf8("Éclairage");
    QTest::newRow("accented, all capitals")
        << QString::fromUtf8("ÉCLAIRAGE") << QString::fromUtf8("Éclairage");
    QTest::newRow("Nordic") << QString::fromUtf8("ØRESUND HALL") << QString::fromUtf8("Øresund Hall");
    // Lower case asked, upper case stored, including an accented capital.
    QTest::newRow("Greek") << QString::fromUtf8("σκηνή") << QString::fromUtf8("ΣΚΗΝΉ");
    // Case folding alone: an unaccented e must not match É.
    QTest::newRow("a different letter") << QString::fromUtf8("eclairage") << "";
    QTest::newRow("unknown") << "Dusk"
                             << "";
}

void TestMacroTables::findMacroIgnoresCase()
{
    QFETCH(QString, asked);
    QFETCH(QString, found);
    QSqlQuery insert(m_db->db());
    // Enabled values 0, -1 and 1 are all used, and the rows above expect all of these macros to be
    // found.
    insert.prepare(
        QStringLiteral("INSERT INTO Macros (Macro, Enabled) VALUES (?, 0), (?, -1), (?, 1), (?, 1), (?, 1)"));
    for (const char *name : {"Night Mode", "Day", "Éclairage", "Øresund Hall", "ΣΚΗΝΉ"})
        insert.addBindValue(QString::fromUtf8(name));
    QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    const auto macro = MacroTables::findMacro(m_db->db(), asked);
    QCOMPARE(macro.has_value() ? macro->name : QString(), found);
    // Another connection (taskloom's) finds it the same way.
    SqliteDatabase reader(m_db->db().databaseName(), SqliteDatabase::Mode::ReadOnly);
    // A second, read-only connection to the same file must give the same answer, so the matching
    // cannot depend on state set up only on the writing connection.
    const auto again = MacroTables::findMacro(reader.db(), asked);
    QCOMPARE(again.has_value() ? again->name : QString(), found);
    // One name, one macro: the unique name refuses the same name in other letter case.
    QSqlQuery twin(m_db->db());
    // The name differs from 'Éclairage' only in letter case, and the insert is expected to fail.
    QVERIFY(!twin.exec(
        QStringLiteral("INSERT INTO Macros (Macro) VALUES ('%1')").arg(QString::fromUtf8("éCLAIRAGE"))));
}

void TestMacroTables::readFailureIsReported()
{
    // With Emails gone, the query behind readLines can no longer run, so it must return false and
    // fill the error text.
    QSqlQuery(QStringLiteral("DROP TABLE Emails"), m_db->db());
    QList<MacroTables::Line> lines;
    QString error;
    QVERIFY(!MacroTables::readLines(m_db->db(), QStringLiteral("x"), &lines, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestMacroTables)
#include "tst_macrotables.moc"
