/*
 * Tests how macro lines are saved and read back against a configuration site that init opens and
 * cleanup closes around every test slot. Lines are written as tagged command strings, saved with
 * MacroSaver::SaveMacro, then read back two ways: through MacroLineReader, which gives the
 * editor's lines, and through MacroTables::readLines, which gives the macro server's lines. Some
 * tests skip the saver and plant rows with raw SQL to mimic data the editor did not write. Every
 * query, save and read passes ConfigDatabase::db(), so the inserts, the saver and both readers
 * work on the same database.
 */
#include "macrolinepacket.h"
#include "macrolinereader.h"
#include "macrosaver.h"
#include "macrotables.h"
#include "openconfigsite.h"
#include "sqltest.h"
#include "taggedcommand.h"
#include "velonpacket.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// A macro's lines saved in one transaction and read back: every kind of line round-trips, bus
// lines carry their packet for the macro server, a line that cannot be stored leaves the macro
// as it was, and rows the editor cannot show as one action survive a save unchanged.
class TestMacroSave : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void parse_data();
    void parse();
    void everyKindRoundTrips();
    void failingLineRollsBack_data();
    void failingLineRollsBack();
    void rowsOfSeveralKindsSurvive();
    void rowsHoldingOnlyTheirPacket();
    void lightBoxLines();

private:
    // Runs an INSERT with bound values and returns the key SqlTest::insert reports. Tests feed
    // that key into later inserts, such as a light box id into its level row.
    static qint64 insert(const QString &sql, const QVariantList &values = {})
    {
        return SqlTest::insert(ConfigDatabase::db(), sql, values);
    }
    // Runs a query that yields one value, such as a COUNT(*) or a single column lookup, and
    // returns it.
    static QVariant value(const QString &sql, const QVariantList &values = {})
    {
        return SqlTest::value(ConfigDatabase::db(), sql, values);
    }
    // Wraps each command in a WorkingLine whose comment is "c:" plus the command's first 12
    // characters. For a bus line starting "(CORVESSA:) ", which is 11 characters and a space, the
    // comment is "c:(CORVESSA:) ", as everyKindRoundTrips checks.
    static QList<WorkingLine> lines(const QStringList &commands)
    {
        QList<WorkingLine> list;
        for (const QString &c : commands)
            list.append({QString(), c, QStringLiteral("c:") + c.left(12), 0});
        return list;
    }
    // Reads a macro back as the editor would and returns only the commands, plus the comments if a
    // list is given. A failed read only logs a warning, so the test's comparison is what reports
    // it.
    static QStringList readCommands(qint64 macroId, QStringList *comments = nullptr)
    {
        MacroLineReader::Lines read;
        QString error;
        const bool ok = MacroLineReader::read(
            ConfigDatabase::db(), macroId,
            [](qint64 id) -> std::optional<QString> {
                return id == 0 ? std::nullopt : std::optional<QString>(QStringLiteral("Project\\Floor"));
            },
            &read, &error);
        if (!ok)
            qWarning() << error;
        QStringList commands;
        for (const WorkingLine &l : read.lines) {
            commands << l.command;
            if (comments)
                *comments << l.comment;
        }
        return commands;
    }

    // Site opened for the current test only; cleanup resets it so no test sees another's open
    // site.
    std::unique_ptr<OpenConfigSite> m_site;
};

void TestMacroSave::init()
{
    m_site = std::make_unique<OpenConfigSite>();
    // Fails the test before its body runs if the site did not open, and shows openError as the
    // reason.
    QVERIFY2(m_site->isOpen(), qPrintable(m_site->openError()));
}

void TestMacroSave::cleanup()
{
    m_site.reset();
}

// Rows for TaggedCommand::parse. "number" is checked against the area for bus lines, the seconds
// for a delay and the id for other kinds. A 0 there, or an empty "text", means that field is not
// checked.
void TestMacroSave::parse_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("number"); // area, delay or id
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("fade"); // bus lines only
    using K = TaggedCommand::Kind;
    QTest::newRow("preset") << "(CORVESSA:) (AREA:)12 (PRESET:)3 (FADE:)2" << int(K::Preset) << 12.0 << ""
                            << 2.0;
    QTest::newRow("channel") << "(CORVESSA:) (AREA:)1 (CHANNEL:)4 (LEVEL:)100 (FADE:)0" << int(K::Channel)
                             << 1.0 << "" << 0.0;
    // A fade keeps the five characters it is stored to.
    QTest::newRow("fade 12.345 is 12.34")
        << "(CORVESSA:) (AREA:)255 (PRESET:)96 (FADE:)12.345" << int(K::Preset) << 255.0 << "" << 12.34;
    QTest::newRow("fade 1000") << "(CORVESSA:) (AREA:)255 (PRESET:)96 (FADE:)1000" << int(K::Preset) << 255.0
                               << "" << 1000.0;
    // The fade is cut, not rounded, to five characters: "0.12567" becomes "0.125".
    QTest::newRow("channel fade 0.125") << "(CORVESSA:) (AREA:)1 (CHANNEL:)4 (LEVEL:)50 (FADE:)0.12567"
                                        << int(K::Channel) << 1.0 << "" << 0.125;
    QTest::newRow("delay") << "(DELAY:)5405" << int(K::Delay) << 5405.0 << "" << 0.0;
    // The "(DELAY:)" inside the path does not change the kind; everything after the media tag is
    // kept as the text.
    QTest::newRow("a media path holding a delay tag stays a path")
        << "(WAV:)/sounds/(DELAY:)9.wav" << int(K::Media) << 0.0 << "/sounds/(DELAY:)9.wav" << 0.0;
    QTest::newRow("a long sub-macro name is not cut")
        << "(SUBMACRO:)" + QString(70, QLatin1Char('x')) << int(K::SubMacro) << 0.0
        << QString(70, QLatin1Char('x')) << 0.0;
    // Only the level key 42 is expected in the id; the box number 3 and channel 7 are not compared
    // here.
    QTest::newRow("light box keeps only its level key")
        << "(PRISMEL:) (LIGHTBOX:)3 (CHANNEL:)7 (LEVEL:)42" << int(K::Prismel) << 42.0 << "" << 0.0;
    QTest::newRow("e-mail by key") << "(EMAIL:)42" << int(K::Email) << 42.0 << "" << 0.0;
    QTest::newRow("plan view 17") << "(PLANVIEW:)P(KEY:)17key(FULLPATH:)P" << int(K::PlanView) << 17.0 << "P"
                                  << 0.0;
    // A label that itself contains "(KEY:)" still parses to id 5 with the whole label as text.
    QTest::newRow("plan view label with brackets") << "(PLANVIEW:)A (KEY:) B(KEY:)5key(FULLPATH:)A (KEY:) B"
                                                   << int(K::PlanView) << 5.0 << "A (KEY:) B" << 0.0;
    // An untagged string gives Kind::None, and its zero number and empty text skip the other
    // checks.
    QTest::newRow("no tag") << "just words" << int(K::None) << 0.0 << "" << 0.0;
}

void TestMacroSave::parse()
{
    QFETCH(QString, command);
    QFETCH(int, kind);
    QFETCH(double, number);
    QFETCH(QString, text);
    QFETCH(double, fade);
    const TaggedCommand c = TaggedCommand::parse(command);
    QCOMPARE(int(c.kind), kind);
    // Which field "number" is compared with depends on the parsed kind; the fade column is only
    // checked for the two bus kinds.
    if (c.kind == TaggedCommand::Kind::Preset || c.kind == TaggedCommand::Kind::Channel) {
        QCOMPARE(double(c.bus.area), number);
        QCOMPARE(c.bus.fade, fade);
    } else if (c.kind == TaggedCommand::Kind::Delay) {
        QCOMPARE(c.delay, number);
    } else if (number != 0) {
        QCOMPARE(double(c.id), number);
    }
    if (!text.isEmpty())
        QCOMPARE(c.text, text);
}

// Inserts the records the named lines refer to before saving, so each line can resolve. The custom
// code name's apostrophe is doubled inside the SQL literal.
void TestMacroSave::everyKindRoundTrips()
{
    const qint64 email = insert(QStringLiteral("INSERT INTO Emails (EmailName) VALUES ('Night report')"));
    insert(QStringLiteral(
        "INSERT INTO CustomCodes (CustomCodeName, CustomCodeRS232) VALUES ('Door O''Neil', 'x')"));
    const qint64 box = insert(QStringLiteral("INSERT INTO PrismelLightBox (PrismelBoxNumber, Area, Channel, "
                                             "ChannelDesc) VALUES (3, 1, 7, 'Red')"));
    const qint64 level = insert(QStringLiteral("INSERT INTO PrismelChannelLevels (PrismelLightBox_ID, "
                                               "ChannelLevel, ChannelLevelDesc) VALUES (?, 0, 'Full')"),
                                {box});
    const qint64 view = insert(QStringLiteral("INSERT INTO TreeView (Label) VALUES ('Floor')"));
    // Longer than fifty characters, so the later runtime check proves a sub-macro name is stored
    // whole.
    const QString longName =
        QStringLiteral("A macro whose name is much longer than fifty characters all told");
    // One command of each kind, ending with an empty command that must also come back as an empty
    // line.
    const QStringList commands{
        TaggedCommand::preset(255, 96, QStringLiteral("1000")),
        TaggedCommand::channel(2, 255, QStringLiteral("75"), QStringLiteral("255")),
        TaggedCommand::delayLine(1.5),
        TaggedCommand::named(TaggedCommand::Kind::Media, QStringLiteral("/sounds/bell (DELAY:)1.wav")),
        TaggedCommand::named(TaggedCommand::Kind::RollCall, QStringLiteral("Level 2")),
        TaggedCommand::named(TaggedCommand::Kind::Custom, QStringLiteral("Door O'Neil")),
        TaggedCommand::named(TaggedCommand::Kind::SubMacro, longName),
        TaggedCommand::named(TaggedCommand::Kind::EnableMacro, QStringLiteral("All Macros")),
        TaggedCommand::named(TaggedCommand::Kind::DisableMacro, QStringLiteral("Night's end")),
        TaggedCommand::named(TaggedCommand::Kind::CancelMacro, QStringLiteral("All Macros")),
        TaggedCommand::email(email),
        TaggedCommand::prismel(3, QStringLiteral("7"), level),
        TaggedCommand::planView(QStringLiteral("Project\\Floor"), view),
        QString()};
    // The macro name contains an apostrophe, so it must reach the database as a bound value or
    // escaped text.
    const MacroSaver::Result result =
        MacroSaver::SaveMacro(ConfigDatabase::db(), QStringLiteral("Bob's"), lines(commands));
    QVERIFY2(result.ok, qPrintable(result.message));
    const qint64 macro =
        value(QStringLiteral("SELECT Macro_ID FROM Macros WHERE Macro = ?"), {"Bob's"}).toLongLong();
    QVERIFY(macro > 0);
    QStringList comments;
    // Exact equality covers order, count and the empty last line.
    QCOMPARE(readCommands(macro, &comments), commands);
    QCOMPARE(comments.first(), QStringLiteral("c:(CORVESSA:) "));

    // The macro server's reader gets the lines in order with the bus packets built.
    QList<MacroTables::Line> runtime;
    // The name is looked up as "bob's" in lower case, so readLines must find the macro saved as
    // "Bob's".
    QVERIFY(MacroTables::readLines(ConfigDatabase::db(), QStringLiteral("bob's"), &runtime));
    QCOMPARE(runtime.size(), commands.size());
    // The expected strings are the trimmed hex text of the packets the saver built for the preset
    // and channel lines.
    QCOMPARE(VelonPacket::trimmedText(runtime[0].corvessaRS232.toLatin1()),
             QStringLiteral("1C FF 50 0D C3 0B FF BB"));
    QCOMPARE(VelonPacket::trimmedText(runtime[1].corvessaRS232.toLatin1()),
             QStringLiteral("1C 02 FE 72 40 FF FF 34"));
    QCOMPARE(runtime[2].delaySeconds, 1.5);
    // Index 6 is the sub-macro line, 10 the e-mail line and 12 the plan-view line, counting from
    // the preset at 0.
    QCOMPARE(runtime[6].subMacro, longName);
    QCOMPARE(runtime[10].emailName, QStringLiteral("Night report"));
    QCOMPARE(runtime[12].treeViewId, view);

    // A fade below 0.02 s is stored as 0.02; saving the read-back lines again changes nothing.
    QVERIFY(MacroSaver::SaveMacro(ConfigDatabase::db(), QStringLiteral("Bob's"),
                                  lines({TaggedCommand::preset(1, 1, QStringLiteral("0"))}))
                .ok);
    // Reading Fade with no WHERE clause relies on exactly one Corvessa row being left, so the
    // first save's bus rows were removed.
    QCOMPARE(value(QStringLiteral("SELECT Fade FROM Corvessa")).toDouble(), 0.02);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM MacrosDetails")).toInt(), 1);
    // No WAVfiles row is left, so the media line from the first save did not survive the second
    // save.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM WAVfiles")).toInt(), 0);
    // A macro saved with no lines keeps its row and has none.
    QVERIFY(MacroSaver::SaveMacro(ConfigDatabase::db(), QStringLiteral("Bob's"), {}).ok);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM MacrosDetails")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Corvessa")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Macros")).toInt(), 1);
}

// Each bad line comes with a piece of text the error message must contain.
void TestMacroSave::failingLineRollsBack_data()
{
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("why");
    QTest::newRow("custom code gone") << "(CUSTOM:)No such code"
                                      << "A related record is missing";
    QTest::newRow("e-mail gone") << "(EMAIL:)99"
                                 << "the e-mail 99 does not exist";
    QTest::newRow("level above 100") << "(CORVESSA:) (AREA:)1 (CHANNEL:)4 (LEVEL:)150 (FADE:)1"
                                     << "not between 0 and 100";
    QTest::newRow("preset 0") << "(CORVESSA:) (AREA:)1 (PRESET:)0 (FADE:)1"
                              << "preset 0";
    QTest::newRow("fade above 1000 s") << "(CORVESSA:) (AREA:)1 (PRESET:)1 (FADE:)1310.72"
                                       << "1000 secs";
    QTest::newRow("negative delay") << "(DELAY:)-4"
                                    << "negative";
    // A stored-line reference to a row that does not exist.
    QTest::newRow("stored row gone") << "(STOREDLINE:)12345"
                                     << "is gone";
}

void TestMacroSave::failingLineRollsBack()
{
    QFETCH(QString, bad);
    QFETCH(QString, why);
    // The starting content that a failed save must leave untouched.
    const QStringList before{TaggedCommand::preset(1, 1, QStringLiteral("1")), TaggedCommand::delayLine(3)};
    QVERIFY(MacroSaver::SaveMacro(ConfigDatabase::db(), QStringLiteral("Hall"), lines(before)).ok);
    const qint64 macro = value(QStringLiteral("SELECT Macro_ID FROM Macros")).toLongLong();

    // The bad line is placed second, after a valid delay, so the test shows that lines already
    // written in the same save are undone. The reported line number is 1-based, giving 2.
    const MacroSaver::Result result = MacroSaver::SaveMacro(
        ConfigDatabase::db(), QStringLiteral("Hall"),
        lines({TaggedCommand::delayLine(9), bad, TaggedCommand::preset(2, 2, QStringLiteral("1"))}));
    QVERIFY(!result.ok);
    QCOMPARE(result.line, 2);
    QVERIFY2(result.message.contains(QStringLiteral("Line 2")), qPrintable(result.message));
    QVERIFY2(result.message.contains(why), qPrintable(result.message));
    QCOMPARE(readCommands(macro), before);
    // One bus row means only the starting preset is left; neither new preset was kept.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Corvessa")).toInt(), 1);
    // A new macro that fails leaves no Macros row behind.
    QVERIFY(!MacroSaver::SaveMacro(ConfigDatabase::db(), QStringLiteral("Other"), lines({bad})).ok);
    // The only Macros row is "Hall", so the failed save of "Other" created nothing.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Macros")).toInt(), 1);
}

void TestMacroSave::rowsOfSeveralKindsSurvive()
{
    // Rows are planted with SQL, as another tool might leave them, rather than written by the
    // saver.
    const qint64 macro = insert(QStringLiteral("INSERT INTO Macros (Macro) VALUES ('Old')"));
    const QString packet = QString::fromLatin1(VelonPacket::logical(4, 0x32, 0x01, 0, 0));
    const qint64 corvessa =
        insert(QStringLiteral("INSERT INTO Corvessa (Area, Preset, Fade, CorvessaRS232) VALUES (4, 2, 1, ?)"),
               {packet});
    // A bus command and a delay in one row, an e-mail that was deleted, and a comment alone.
    insert(
        QStringLiteral(
            "INSERT INTO MacrosDetails (Macro_ID, Corvessa_ID, Delay, Description) VALUES (?, ?, 5, 'both')"),
        {macro, corvessa});
    // E-mail 77 has no Emails row, so the reader must show it as missing and still keep it.
    insert(QStringLiteral("INSERT INTO MacrosDetails (Macro_ID, Email_ID) VALUES (?, 77)"), {macro});
    insert(QStringLiteral("INSERT INTO MacrosDetails (Macro_ID, Description) VALUES (?, 'note')"), {macro});

    MacroLineReader::Lines read;
    QString error;
    QVERIFY(MacroLineReader::read(ConfigDatabase::db(), macro, {}, &read, &error));
    QCOMPARE(read.lines.size(), 3);
    QCOMPARE(read.lines[0].display, QStringLiteral("Area 4 to Preset 2 over 1.0sec + Delay for 5.0 secs "));
    QCOMPARE(read.lines[1].display, QStringLiteral("<e-mail 77 is missing>"));
    QCOMPARE(read.lines[2].display, QStringLiteral("(no action)"));

    // Opening and saving, with a new line in front, keeps every one of them as it was.
    QList<WorkingLine> working = read.lines;
    // The new line carries an empty comment and is placed first, ahead of the three old ones.
    working.prepend({QString(), TaggedCommand::delayLine(1), QString(), 0});
    const MacroSaver::Result result =
        MacroSaver::SaveMacro(ConfigDatabase::db(), QStringLiteral("Old"), working);
    QVERIFY2(result.ok, qPrintable(result.message));
    QSqlQuery rows(ConfigDatabase::db());
    // Ordering by MacroDetails_ID gives the saved order: the new 1.0 s delay, the combined row
    // with its packet and description, the e-mail 77 row, then the note.
    QVERIFY(rows.exec(QStringLiteral(
        "SELECT d.Delay, c.Area, c.Preset, c.CorvessaRS232, d.Email_ID, d.Description FROM MacrosDetails d"
        " LEFT JOIN Corvessa c ON c.Corvessa_ID = d.Corvessa_ID ORDER BY d.MacroDetails_ID")));
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toDouble(), 1.0);
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toDouble(), 5.0);
    QCOMPARE(rows.value(1).toInt(), 4);
    QCOMPARE(rows.value(3).toString(), packet);
    QCOMPARE(rows.value(5).toString(), QStringLiteral("both"));
    QVERIFY(rows.next());
    QCOMPARE(rows.value(4).toInt(), 77);
    QVERIFY(rows.next());
    QCOMPARE(rows.value(5).toString(), QStringLiteral("note"));
    QVERIFY(!rows.next());
    // Still one bus row, so keeping the combined row did not add a second Corvessa row.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Corvessa")).toInt(), 1);
}

void TestMacroSave::rowsHoldingOnlyTheirPacket()
{
    // Rows written by other tools carry the packet alone; its bytes give the values shown.
    insert(QStringLiteral("INSERT INTO AreaNames (Area, AreaName) VALUES (4, 'Foyer')"));
    const qint64 macro = insert(QStringLiteral("INSERT INTO Macros (Macro) VALUES ('Old')"));
    const QByteArray preset = MacroLinePacket::presetPacket(4, 10, 6.0);
    const QByteArray channel = MacroLinePacket::channelPacket(4, 2, 40, 3);
    // A packet that is neither a preset nor a channel command; the reader can only show its bytes.
    const QByteArray device = VelonPacket::physical(0xA5, 1, 0x09, 0, 0, 0);
    // Each packet gets its own Corvessa row with only CorvessaRS232 set, so the reader must take
    // area, preset, level and fade from the bytes.
    for (const QByteArray &packet : {preset, channel, device}) {
        const qint64 row = insert(QStringLiteral("INSERT INTO Corvessa (CorvessaRS232) VALUES (?)"),
                                  {QString::fromLatin1(packet)});
        insert(QStringLiteral("INSERT INTO MacrosDetails (Macro_ID, Corvessa_ID) VALUES (?, ?)"),
               {macro, row});
    }
    MacroLineReader::Lines read;
    QString error;
    QVERIFY(MacroLineReader::read(ConfigDatabase::db(), macro, {}, &read, &error));
    QCOMPARE(read.lines.size(), 3);
    QCOMPARE(read.lines[0].display, QStringLiteral("Foyer to Preset 10 over 6.0sec"));
    QCOMPARE(read.lines[1].display, QStringLiteral("Foyer, Channel 2 to 40% over 3.0sec"));
    QCOMPARE(read.lines[2].display, QStringLiteral("Send ") + VelonPacket::trimmedText(device));
    // Unrecognised packets come back as a stored-line reference rather than as a parsed command.
    QVERIFY(read.lines[2].command.startsWith(QStringLiteral("(STOREDLINE:)")));

    // Saved again, every line sends the very bytes it sent before.
    QVERIFY(MacroSaver::SaveMacro(ConfigDatabase::db(), QStringLiteral("Old"), read.lines).ok);
    QList<MacroTables::Line> runtime;
    QVERIFY(MacroTables::readLines(ConfigDatabase::db(), QStringLiteral("Old"), &runtime));
    QCOMPARE(runtime.size(), 3);
    QCOMPARE(runtime[0].corvessaRS232.toLatin1(), preset);
    QCOMPARE(runtime[1].corvessaRS232.toLatin1(), channel);
    QCOMPARE(runtime[2].corvessaRS232.toLatin1(), device);
}

void TestMacroSave::lightBoxLines()
{
    // A level shows its box channel; a level whose box row is gone shows the box values empty;
    // a level that is gone is shown missing and kept by reference.
    const qint64 macro = insert(QStringLiteral("INSERT INTO Macros (Macro) VALUES ('Show')"));
    const QString box = QStringLiteral("INSERT INTO PrismelLightBox (PrismelBoxNumber, Area, Channel, "
                                       "ChannelDesc) VALUES (?, 1, ?, ?)");
    const QString level =
        QStringLiteral("INSERT INTO PrismelChannelLevels (PrismelLightBox_ID, ChannelLevel, "
                       "ChannelLevelDesc) VALUES (?, 0, ?)");
    // Each call inserts the box row first and passes its key to the level row.
    const qint64 red = insert(level, {insert(box, {3, 7, "Red"}), "Full"});
    const qint64 lost = insert(level, {insert(box, {5, 9, "Blue"}), "Dim"});
    // Deleting the channel 9 box leaves the "Dim" level pointing at a box that no longer exists.
    QVERIFY(
        SqlTest::exec(ConfigDatabase::db(), QStringLiteral("DELETE FROM PrismelLightBox WHERE Channel = 9")));
    // lost + 100 is an id the test expects no level row to have.
    for (const qint64 id : {red, lost, lost + 100})
        insert(QStringLiteral("INSERT INTO MacrosDetails (Macro_ID, PrismelChannelLevel_ID) VALUES (?, ?)"),
               {macro, id});

    MacroLineReader::Lines read;
    QString error;
    QVERIFY2(MacroLineReader::read(ConfigDatabase::db(), macro, {}, &read, &error), qPrintable(error));
    QCOMPARE(read.lines.size(), 3);
    QCOMPARE(read.lines[0].display, QStringLiteral("lightbox #3: 'Red' to Full"));
    QCOMPARE(read.lines[0].command, TaggedCommand::prismel(3, QStringLiteral("7"), red));
    // With its box gone, the level shows an empty box number and description, and its command is
    // built with box 0 and an empty channel.
    QCOMPARE(read.lines[1].display, QStringLiteral("lightbox #: '' to Dim"));
    QCOMPARE(read.lines[1].command, TaggedCommand::prismel(0, QString(), lost));
    QCOMPARE(read.lines[2].display, QStringLiteral("<light-box level %1 is missing>").arg(lost + 100));
    // The missing level is kept by reference as a stored line, so saving again would not drop it.
    QVERIFY(read.lines[2].command.startsWith(QStringLiteral("(STOREDLINE:)")));
}

// Runs the tests without a GUI application. The class is declared in this .cpp with Q_OBJECT, so
// the generated moc file has to be included here.
QTEST_GUILESS_MAIN(TestMacroSave)
#include "tst_macrosave.moc"
