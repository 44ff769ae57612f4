/*
 * Checks MacroLineLoader::load, which reads the stored lines of one named macro from a database
 * file into MacroLineRecord values and reports success and an error text. Before each test, init
 * builds a new temporary directory and a MacroFixture database in it. The tests store macros
 * through the fixture and read them back through the load helper, which passes the fixture's path
 * and hands back the flag and the text only when asked. The cases cover which stored field fills
 * RS232String, how delays in seconds become milliseconds, rows that point at deleted data, name
 * matching, line order, the line limit and a database that cannot be opened.
 */
#include "allactions.h"
#include "macrofixture.h"
#include "macrolineloader.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using Line = MacroFixture::Line;

class TestMacroLineLoader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fieldsOfALine_data();
    void fieldsOfALine();
    void deletedReferencesLoadEmpty();
    void nameIsFoundWhateverItsCaseAndQuotes();
    void linesComeInLineOrder();
    void atMost4096Lines();
    void unreadableDatabaseIsAFailure();

private:
    // Wraps the static loader with the fixture's path; the lines are returned whatever the
    // outcome, and ok and error are written only when non-null.
    MacroLines load(const QString &name, bool *ok = nullptr, QString *error = nullptr);

    // Both are rebuilt before every test function and deleted after it, so no test sees another
    // test's macros.
    QTemporaryDir *m_dir = nullptr;
    MacroFixture *m_fixture = nullptr;
};

void TestMacroLineLoader::init()
{
    m_dir = new QTemporaryDir;
    m_fixture = new MacroFixture(m_dir->filePath(QStringLiteral("vantorel.db")));
    // A fixture that failed to build stops the test here with the fixture's own error text.
    QVERIFY2(m_fixture->isValid(), qPrintable(m_fixture->error()));
}

void TestMacroLineLoader::cleanup()
{
    delete m_fixture;
    delete m_dir;
}

MacroLines TestMacroLineLoader::load(const QString &name, bool *ok, QString *error)
{
    MacroLines lines;
    QString why;
    const bool loaded = MacroLineLoader::load(m_fixture->path(), name, &lines, &why);
    if (ok)
        *ok = loaded;
    if (error)
        *error = why;
    return lines;
}

void TestMacroLineLoader::fieldsOfALine_data()
{
    QTest::addColumn<Line>("stored");
    QTest::addColumn<MacroLineRecord>("expected");

    // The length is given explicitly so that the embedded zero byte is kept instead of ending the
    // array.
    QByteArray everyByteKind("\x1c\x00\x7f\x80\xff\x0a\x27\x5c", 8);
    const QByteArray custom = MacroFixture::packet(2, 2);
    const QByteArray prismel = MacroFixture::packet(3, 3);

    // The stored line carries both a packet and a custom code, but the expected record holds only
    // the packet: the packet field takes precedence.
    Line both = MacroFixture::packetLine(everyByteKind);
    both.customCodeRS232 = custom;
    MacroLineRecord packetOnly;
    packetOnly.RS232String = everyByteKind;
    QTest::newRow("Corvessa packet wins over a custom code; bytes 0-255 kept") << both << packetOnly;

    // With no packet, the custom code takes precedence over the light-box level, and only the
    // winner reaches RS232String.
    Line customAndPrismel;
    customAndPrismel.customCodeRS232 = custom;
    customAndPrismel.prismelRS232 = prismel;
    MacroLineRecord customOnly;
    customOnly.RS232String = custom;
    QTest::newRow("custom code wins over a light-box level") << customAndPrismel << customOnly;

    Line prismelLine;
    prismelLine.prismelRS232 = prismel;
    MacroLineRecord prismelOnly;
    prismelOnly.RS232String = prismel;
    QTest::newRow("light-box level alone") << prismelLine << prismelOnly;

    // Pairs of stored seconds and expected milliseconds: 1.5 s gives 1500 ms, a null delay gives
    // 0, 0.0005 s gives 0 and 0.0015 s gives 2, and the text "2.25" is read as a number and gives
    // 2250.
    const QList<std::pair<QVariant, int>> delays{{1.5, 1500}, {60, 60000}, {QVariant(), 0},
                                                 {0.0005, 0}, {0.0015, 2}, {QStringLiteral("2.25"), 2250}};
    for (const auto &[seconds, ms] : delays) {
        Line line;
        line.delaySeconds = seconds;
        MacroLineRecord record;
        record.DelayMs = ms;
        // Row names read, for example, "delay 1.5 s" or "delay Null s".
        QTest::addRow("delay %s s",
                      qPrintable(seconds.isNull() ? QStringLiteral("Null") : seconds.toString()))
            << line << record;
    }

    // Every text field and the plan-view node are copied unchanged into the record fields of the
    // same meaning.
    Line texts;
    texts.wavFile = AllActions::WavFile;
    texts.subMacro = AllActions::SubMacro;
    texts.cancelMacro = AllActions::CancelMacro;
    texts.emailName = AllActions::Email;
    texts.rollCall = AllActions::RollCall;
    texts.enableMacro = AllActions::EnableMacro;
    texts.disableMacro = AllActions::DisableMacro;
    texts.treeViewId = AllActions::TreeView_ID;
    MacroLineRecord allTexts;
    allTexts.WAVFile = AllActions::WavFile;
    allTexts.SubMacro = AllActions::SubMacro;
    allTexts.CancelMacro = AllActions::CancelMacro;
    allTexts.EmailName = AllActions::Email;
    allTexts.RollCall = AllActions::RollCall;
    allTexts.EnableMacro = AllActions::EnableMacro;
    allTexts.DisableMacro = AllActions::DisableMacro;
    allTexts.TreeView_ID = AllActions::TreeView_ID;
    QTest::newRow("every text field and the plan-view node") << texts << allTexts;
}

void TestMacroLineLoader::fieldsOfALine()
{
    QFETCH(Line, stored);
    QFETCH(MacroLineRecord, expected);
    QVERIFY(m_fixture->addMacro(QStringLiteral("Lobby"), {stored}));
    bool ok = false;
    QString error;
    const MacroLines lines = load(QStringLiteral("Lobby"), &ok, &error);
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(lines.size(), 1);
    // Comparing the bytes as hex first makes a byte mismatch show up as readable text before the
    // whole record is compared.
    QCOMPARE(lines.at(0).RS232String.toHex(), expected.RS232String.toHex());
    QCOMPARE(lines.at(0), expected);
}

void TestMacroLineLoader::deletedReferencesLoadEmpty()
{
    Line line = MacroFixture::packetLine(MacroFixture::packet(1, 1));
    line.wavFile = "/media/chime.wav";
    line.emailName = "Alarm";
    line.customCodeRS232 = MacroFixture::packet(2, 2);
    QVERIFY(m_fixture->addMacro(QStringLiteral("Lobby"), {line}));
    // Empties the four tables that the stored line refers to, so that the line's references point
    // at nothing.
    QSqlQuery query(m_fixture->db());
    for (const char *table : {"Corvessa", "WAVfiles", "Emails", "CustomCodes"})
        QVERIFY(query.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    bool ok = false;
    const MacroLines lines = load(QStringLiteral("Lobby"), &ok);
    QVERIFY(ok);
    // The line is still returned, but as a default record: references to deleted rows load as
    // empty values rather than as a failure.
    QCOMPARE(lines, MacroLines{MacroLineRecord()});
}

void TestMacroLineLoader::nameIsFoundWhateverItsCaseAndQuotes()
{
    const QString name = QStringLiteral("O'Brien's \"Hall\"");
    QVERIFY(m_fixture->addMacro(name, {MacroFixture::packetLine(MacroFixture::packet(1, 1))}));
    // The lookup ignores letter case, and single and double quotes in the name are matched as
    // ordinary characters.
    QCOMPARE(load(QStringLiteral("o'BRIEN's \"hall\"")).size(), 1);
    bool ok = false;
    // A name written like an SQL condition is only matched as a literal name, so it finds nothing.
    QVERIFY(load(QStringLiteral("' OR '1'='1")).isEmpty());
    QVERIFY(load(QStringLiteral("Nobody"), &ok).isEmpty());
    QVERIFY(ok); // no such macro is no failure: the macro simply has nothing to run
}

void TestMacroLineLoader::linesComeInLineOrder()
{
    // Two macros saved alternately: each macro's lines still come in their own order.
    for (int i = 1; i <= 3; ++i) {
        // Other macros are stored before the one under test, so its lines are not the first rows
        // saved.
        QVERIFY(m_fixture->addMacro(QStringLiteral("A%1").arg(i), {}));
    }
    QList<Line> lines;
    for (int preset = 1; preset <= 5; ++preset)
        lines.append(MacroFixture::packetLine(MacroFixture::packet(9, quint8(preset))));
    QVERIFY(m_fixture->addMacro(QStringLiteral("Order"), lines));
    const MacroLines loaded = load(QStringLiteral("Order"));
    QCOMPARE(loaded.size(), 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(loaded.at(i).RS232String, lines.at(i).corvessaRS232);
}

void TestMacroLineLoader::atMost4096Lines()
{
    // Exactly MaxMacroLines lines, with the last one marked, so the test shows that the final line
    // is loaded too.
    QList<Line> lines(MaxMacroLines, MacroFixture::packetLine(MacroFixture::packet(1, 1)));
    lines.last().subMacro = QStringLiteral("Last");
    QVERIFY(m_fixture->addMacro(QStringLiteral("Full"), lines));
    const MacroLines full = load(QStringLiteral("Full"));
    QCOMPARE(full.size(), MaxMacroLines);
    QCOMPARE(full.last().SubMacro, QStringLiteral("Last"));

    // One line over the limit makes the whole load fail: no lines are returned, ok is false and
    // the error names the limit of 4096 lines.
    lines.append(MacroFixture::packetLine(MacroFixture::packet(1, 1)));
    QVERIFY(m_fixture->addMacro(QStringLiteral("Too long"), lines));
    bool ok = true;
    QString error;
    QVERIFY(load(QStringLiteral("Too long"), &ok, &error).isEmpty());
    QVERIFY(!ok);
    QVERIFY2(error.contains(QStringLiteral("more than 4096 lines")), qPrintable(error));
}

void TestMacroLineLoader::unreadableDatabaseIsAFailure()
{
    // Starts non-empty to show that a failed load clears the output list.
    MacroLines lines{MacroLineRecord()};
    QString error;
    const QString path = m_dir->filePath(QStringLiteral("missing.db"));
    QVERIFY(!MacroLineLoader::load(path, QStringLiteral("Lobby"), &lines, &error));
    QVERIFY(lines.isEmpty());
    // The error text must name both the file path and the macro name in double quotes.
    QVERIFY2(error.contains(path) && error.contains(QStringLiteral("\"Lobby\"")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestMacroLineLoader)
#include "tst_macrolineloader.moc"
