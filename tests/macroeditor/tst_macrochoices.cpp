/*
 * Tests the choice lists that MacroForm's entry tabs fill from the site's database, the same lists
 * as read by MacroEntryChoices without a window, and the copying of macros and lines. Rows are put
 * straight into the tables with insert, and then UpdateControls or a selection refreshes the
 * lists. The macro helper makes a named macro and enters its lines, each with a comment made of
 * note and the line's first nine characters, so a comment shows which line was pasted where.
 */
#include "clientsettings.h"
#include "macroentrychoices.h"
#include "macroentrytabs.h"
#include "macroform.h"
#include "macrotreestore.h"
#include "messageboxrecorder.h"
#include "openconfigsite.h"
#include "sqltest.h"
#include "taggedcommand.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

// The choice lists of the entry tabs on a named fixture site, and the copies: a macro pasted with
// all its lines under a name the name check accepts, a line pasted into another macro.
class TestMacroChoices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsShowNames();
    void choicesWithoutWindow();
    void pasteMacro();
    void pasteLineIntoAnotherMacro();

private:
    // Returns the new row's key.
    static qint64 insert(const QString &sql, const QVariantList &values = {})
    {
        return SqlTest::insert(ConfigDatabase::db(), sql, values);
    }
    static QStringList items(const QComboBox *c)
    {
        QStringList list;
        for (int i = 0; i < c->count(); ++i)
            list << c->itemText(i);
        return list;
    }
    QStringList commands() const
    {
        QStringList list;
        for (const WorkingLine &l : m_form->lines())
            list << l.command;
        return list;
    }
    // Creates a macro under 0, names it, redraws the tree and selects it so the lines go into that
    // macro; returns its key.
    qint64 macro(const QString &name, const QStringList &lines)
    {
        MacroTreeStore store(ConfigDatabase::db());
        const auto m = store.newMacro(0);
        store.renameMacro(m->id, name);
        m_form->RefreshTree();
        m_form->selectNode(MacroForm::MacroNode, m->id);
        for (const QString &line : lines)
            m_form->enterLines({line}, QStringLiteral("note ") + line.left(9));
        return m->id;
    }

    std::unique_ptr<OpenConfigSite> m_site;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    // Default settings, handed to the form by reference through its settings service.
    ClientSettings m_settings;
    std::unique_ptr<MacroForm> m_form;
};

void TestMacroChoices::init()
{
    m_site = std::make_unique<OpenConfigSite>();
    QVERIFY2(m_site->isOpen(), qPrintable(m_site->openError()));
    m_boxes = std::make_unique<MessageBoxRecorder>();
    MacroForm::Services services;
    services.database = [] { return ConfigDatabase::db(); };
    services.settings = [this]() -> const ClientSettings & { return m_settings; };
    m_form = std::make_unique<MacroForm>(services, nullptr);
    m_form->Form_Load();
}

void TestMacroChoices::cleanup()
{
    m_form.reset();
    m_boxes.reset();
    m_site.reset();
}

void TestMacroChoices::listsShowNames()
{
    MacroEntryTabs *tabs = m_form->SelectionTab;
    // An empty site: the special entries alone.
    QCOMPARE(items(tabs->submacrocombo), QStringList{"System Restart"});
    QCOMPARE(items(tabs->cancelmacrocombo), QStringList{"All Macros"});
    QCOMPARE(items(tabs->DisableMacroCombo), QStringList{});

    // The names are inserted out of order and in mixed case, to show that the lists sort ignoring
    // case.
    for (const char *name : {"b", "A", "c"})
        insert(QStringLiteral("INSERT INTO Macros (Macro) VALUES (?)"), {QString::fromLatin1(name)});
    insert(QStringLiteral("INSERT INTO AreaNames (Area, AreaName) VALUES (12, 'Reception')"));
    // Area 300 lies beyond the 256 area entries, so it is never shown.
    insert(QStringLiteral("INSERT INTO AreaNames (Area, AreaName) VALUES (300, 'Nowhere')"));
    insert(QStringLiteral("INSERT INTO PresetNames (Area, Preset, PresetName) VALUES (12, 4, 'Evening')"));
    insert(QStringLiteral("INSERT INTO PresetNames (Area, Preset, PresetName) VALUES (13, 5, 'Other area')"));
    insert(
        QStringLiteral("INSERT INTO AreaChannels (Area, Channel, Channelname) VALUES (12, 3, 'Downlights')"));
    insert(QStringLiteral("INSERT INTO CustomCodes (CustomCodeName) VALUES ('Door')"));
    const qint64 mail = insert(QStringLiteral("INSERT INTO Emails (EmailName) VALUES ('Night report')"));
    // Two roll calls with the same name are listed once.
    for (int i = 0; i < 2; ++i)
        insert(QStringLiteral("INSERT INTO RollCall (RollCallName) VALUES ('Level 2')"));
    const qint64 box = insert(QStringLiteral("INSERT INTO PrismelLightBox (PrismelBoxNumber, Area, Channel, "
                                             "ChannelDesc) VALUES (3, 1, 7, 'Red')"));
    insert(QStringLiteral("INSERT INTO PrismelChannelLevels (PrismelLightBox_ID, ChannelLevel, "
                          "ChannelLevelDesc) VALUES (?, 0, 'Full')"),
           {box});
    m_form->UpdateControls();
    m_form->UpdateControls(); // twice gives what once does

    QCOMPARE(items(tabs->submacrocombo), (QStringList{"System Restart", "A", "b", "c"}));
    QCOMPARE(items(tabs->EnableMacroCombo), (QStringList{"All Macros", "A", "b", "c"}));
    QCOMPARE(items(tabs->DisableMacroCombo), (QStringList{"A", "b", "c"}));
    // The entry index equals the area number, from 0 to 255. A named area shows its number and
    // name, an unnamed one its number alone, and the channel tab's area list shows the name only.
    QCOMPARE(tabs->AreaCombo->count(), 256);
    QCOMPARE(tabs->AreaCombo->itemText(12), QStringLiteral("12 Reception"));
    QCOMPARE(tabs->AreaCombo->itemData(12).toInt(), 12);
    QCOMPARE(tabs->AreaCombo->itemText(13), QStringLiteral("13"));
    QCOMPARE(tabs->AreaChannelCombo->itemText(12), QStringLiteral("Reception"));
    QCOMPARE(tabs->LightBoxCombo->count(), 255);
    QCOMPARE(items(tabs->CustomCombo), QStringList{"Door"});
    QCOMPARE(items(tabs->emailcombo), QStringList{"Night report"});
    QCOMPARE(tabs->emailcombo->itemData(0).toLongLong(), mail);
    QCOMPARE(items(tabs->RollCallNameCombo), QStringList{"Level 2"});

    // Presets and channels of the area chosen show their names; another area's do not.
    tabs->AreaCombo->setCurrentIndex(12);
    // setCurrentIndex does not emit activated, which only a user's choice does, so it is emitted
    // by hand to load the area's presets.
    emit tabs->AreaCombo->activated(12);
    // Preset p is at index p - 1: preset 4 carries area 12's name, and preset 5 has none because
    // its name belongs to area 13.
    QCOMPARE(tabs->PresetCombo->itemText(3), QStringLiteral("4 Evening"));
    QCOMPARE(tabs->PresetCombo->itemText(4), QStringLiteral("5"));
    tabs->AreaChannelCombo->setCurrentIndex(12);
    emit tabs->AreaChannelCombo->activated(12);
    // Channel 3 sits at index 2, with area 12's channel name.
    QCOMPARE(tabs->ChannelCombo->itemText(2), QStringLiteral("3 Downlights"));
    tabs->LightBoxCombo->setCurrentIndex(2);
    // Index 2 is the light box inserted with number 3; the first channel row shows its channel 7,
    // the description and its one level, and the second row stays empty.
    emit tabs->LightBoxCombo->activated(2);
    QCOMPARE(tabs->ChannelNumLabel[0]->text(), QStringLiteral("7"));
    QCOMPARE(tabs->ChannelDescLabel[0]->text(), QStringLiteral("Red"));
    QCOMPARE(items(tabs->ChCombo[0]), QStringList{"Full"});
    QCOMPARE(tabs->ChCombo[1]->count(), 0);
}

void TestMacroChoices::choicesWithoutWindow()
{
    // Names of the area asked for only, macros by name whatever the case, each roll call once,
    // the texts of one e-mail.
    for (const char *name : {"b", "A"})
        insert(QStringLiteral("INSERT INTO Macros (Macro) VALUES (?)"), {QString::fromLatin1(name)});
    insert(QStringLiteral("INSERT INTO PresetNames (Area, Preset, PresetName) VALUES (12, 4, 'Evening')"));
    insert(QStringLiteral("INSERT INTO PresetNames (Area, Preset, PresetName) VALUES (13, 4, 'Other area')"));
    insert(QStringLiteral("INSERT INTO AreaChannels (Area, Channel, Channelname) VALUES (12, 3, 'Down')"));
    insert(QStringLiteral("INSERT INTO AreaChannels (Area, Channel, Channelname) VALUES (13, 3, 'Up')"));
    for (const char *name : {"Level 2", "level 2"})
        insert(QStringLiteral("INSERT INTO RollCall (RollCallName) VALUES (?)"), {QString::fromLatin1(name)});
    const qint64 mail = insert(QStringLiteral("INSERT INTO Emails (EmailName, Receipients, Subject, Message)"
                                              " VALUES ('Night', 'desk@example.org', 'Report', 'All off')"));

    // Reads straight from the database, with no form involved.
    const MacroEntryChoices choices(ConfigDatabase::db());
    const QList<MacroEntryChoices::Numbered> presets = choices.presetNames(12);
    QCOMPARE(presets.size(), 1);
    QCOMPARE(presets.at(0).number, 4);
    QCOMPARE(presets.at(0).name, QStringLiteral("Evening"));
    // Only area 13's channel is returned, though area 12 has a channel 3 too.
    const QList<MacroEntryChoices::Numbered> channels = choices.channelNames(13);
    QCOMPARE(channels.size(), 1);
    QCOMPARE(channels.at(0).name, QStringLiteral("Up"));
    QStringList macros;
    for (const MacroEntryChoices::Named &m : choices.macros())
        macros << m.name;
    // Sorted ignoring case.
    QCOMPARE(macros, (QStringList{"A", "b"}));
    // Level 2 and level 2 count as one name.
    QCOMPARE(choices.rollCallNames().size(), 1);
    const auto email = choices.email(mail);
    QVERIFY(email);
    QCOMPARE(email->recipients, QStringLiteral("desk@example.org"));
    QCOMPARE(email->subject, QStringLiteral("Report"));
    QCOMPARE(email->message, QStringLiteral("All off"));
    // An unknown key gives an empty result.
    QVERIFY(!choices.email(mail + 1));
}

void TestMacroChoices::pasteMacro()
{
    // The plan view that the planView line names is added and loaded into the tab's tree.
    const qint64 view = insert(QStringLiteral("INSERT INTO TreeView (Label) VALUES ('Floor')"));
    const qint64 mail = insert(QStringLiteral("INSERT INTO Emails (EmailName) VALUES ('Night report')"));
    QString error;
    QVERIFY(m_form->SelectionTab->LoadPlanViewNavTree(ConfigDatabase::db(), QString(), &error));
    const QStringList lines{TaggedCommand::preset(3, 2, QStringLiteral("1.5")), TaggedCommand::delayLine(4),
                            TaggedCommand::email(mail),
                            TaggedCommand::planView(QStringLiteral("Floor"), view),
                            TaggedCommand::named(TaggedCommand::Kind::SubMacro, QStringLiteral("All On"))};
    const qint64 lobby = macro(QStringLiteral("Lobby"), lines);
    QCOMPARE(commands(), lines);

    // Paste is off until a macro is copied.
    QVERIFY(!m_form->PasteMacroMenuItem->isEnabled());
    m_form->CopyMacro();
    QVERIFY(m_form->PasteMacroMenuItem->isEnabled());
    // The copy is named with copy, selected, and has the same lines and comments.
    m_form->PasteMacro();
    QCOMPARE(m_form->selectedNode()->text(0), QStringLiteral("Lobby copy"));
    QCOMPARE(commands(), lines);
    QCOMPARE(m_form->lines().first().comment, QStringLiteral("note (CORVESSA"));
    // After a paste the macro paste item is off and paste into folder is on, yet a second
    // PasteMacro still makes a copy, numbered 2.
    QVERIFY(!m_form->PasteMacroMenuItem->isEnabled());
    QVERIFY(m_form->PasteMacrointoFolderMenuItem->isEnabled());
    m_form->PasteMacro();
    QCOMPARE(m_form->selectedNode()->text(0), QStringLiteral("Lobby copy 2"));
    QVERIFY(m_boxes->texts().isEmpty());
    // The copy's names pass the name check, so they can be typed again.
    QCOMPARE(SqlTest::number(ConfigDatabase::db(), QStringLiteral("SELECT COUNT(*) FROM Macros")), 3);
    // Three Corvessa rows for three macros, each with one preset line: the copies have rows of
    // their own.
    QCOMPARE(SqlTest::number(ConfigDatabase::db(), QStringLiteral("SELECT COUNT(*) FROM Corvessa")), 3);
    QVERIFY(m_form->selectNode(MacroForm::MacroNode, lobby));
    QCOMPARE(commands(), lines); // the original is untouched
}

void TestMacroChoices::pasteLineIntoAnotherMacro()
{
    macro(QStringLiteral("Hall"),
          {TaggedCommand::preset(1, 1, QStringLiteral("2")), TaggedCommand::delayLine(3)});
    QVERIFY(m_form->selectLine(1));
    m_form->CopyLine();
    // Also a row of several kinds, which is copied as it is stored.
    const qint64 hall = SqlTest::number(ConfigDatabase::db(), QStringLiteral("SELECT Macro_ID FROM Macros"));
    // Gives the delay line a roll call as well, after the preset line was copied.
    QVERIFY(SqlTest::exec(ConfigDatabase::db(),
                          QStringLiteral("UPDATE MacrosDetails SET Rollcall = 'R' WHERE Delay IS NOT NULL")));
    m_form->selectNode(MacroForm::MacroNode, hall);
    // Once reselected, that line shows as a stored line, kept as it is stored.
    QVERIFY(m_form->lines().at(1).command.startsWith(QStringLiteral("(STOREDLINE:)")));

    macro(QStringLiteral("Stairs"), {TaggedCommand::delayLine(9)});
    QVERIFY(m_form->selectLine(1));
    // The pasted preset goes in at the selected line, ahead of the delay, and keeps its comment.
    m_form->PasteLine();
    QCOMPARE(commands(),
             (QStringList{TaggedCommand::preset(1, 1, QStringLiteral("2")), TaggedCommand::delayLine(9)}));
    QCOMPARE(m_form->lines().first().comment, QStringLiteral("note (CORVESSA"));

    m_form->selectNode(MacroForm::MacroNode, hall);
    QVERIFY(m_form->selectLine(2));
    m_form->CopyLine();
    m_form->selectNode(MacroForm::MacroNode,
                       SqlTest::number(ConfigDatabase::db(),
                                       QStringLiteral("SELECT Macro_ID FROM Macros WHERE Macro = 'Stairs'")));
    // Pasted after Stairs is selected anew, the stored line lands last.
    m_form->PasteLine();
    QCOMPARE(m_form->lines().size(), 3);
    QCOMPARE(m_form->lines().last().display, QStringLiteral("Delay for 3.0 secs  + Rollcall: R"));
    // The stored line is copied as a new row, so two rows now carry Rollcall R.
    QCOMPARE(SqlTest::number(ConfigDatabase::db(),
                             QStringLiteral("SELECT COUNT(*) FROM MacrosDetails WHERE Rollcall = 'R'")),
             2);
}

QTEST_MAIN(TestMacroChoices)
#include "tst_macrochoices.moc"
