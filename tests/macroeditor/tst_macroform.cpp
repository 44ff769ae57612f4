/*
 * Drives the macro editor window offscreen against a fresh configuration database and checks its
 * behaviour through widgets, signals and direct SQL queries. init opens the site, installs a
 * message-box recorder, switches every client setting on and builds the form with services that
 * return the shared database and the test's own settings; cleanup destroys them in reverse order.
 * The openMacro helper creates and selects a named macro with sub-macro lines, and most tests
 * start from it. The layout test runs the pure layout object alone, while the others resize,
 * click, type and drop on the live form.
 */
#include "clientsettings.h"
#include "internalmovetreewidget.h"
#include "macroentrytabs.h"
#include "macroform.h"
#include "macroformlayout.h"
#include "macrotreestore.h"
#include "messageboxrecorder.h"
#include "openconfigsite.h"
#include "sqltest.h"
#include "treedrop.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

// The macro editor window driven offscreen: its layout rules, line entry at the selected line,
// moves and deletes that keep each line's comment, the delay entry, the comment box that only
// writes what the operator types, the running-line mark, renames in the tree and the tabs the
// configuration allows.
class TestMacroForm : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test, so every test starts with an empty database, no recorded boxes and
    // every setting switch on.
    void init();
    // Destroys the form first, while the database and the box recorder it was built alongside
    // still exist, then the recorder, then the site.
    void cleanup();
    void layout_data();
    void layout();
    void treeButtonsLeaveTheFirstRowFree();
    void everyControlReachableAtTheMinimumSize();
    void minimumSizeShowsEveryControlWhole();
    void firstSizeShowsCaptionsWhole();
    void linesEnterMoveAndDelete();
    void dropsInTheTrees();
    void typedNumbers_data();
    void typedNumbers();
    void delayEntry();
    void commentBoxWritesOnlyWhatIsTyped();
    void deletedMacroLeavesNoComment();
    void renameInTheTree();
    void tabsFollowThePermissions();

private:
    // Reads the first column of the first row of a query against the configuration database;
    // values bind in order to the query's placeholders.
    static QVariant value(const QString &sql, const QVariantList &values = {})
    {
        return SqlTest::value(ConfigDatabase::db(), sql, values);
    }
    // Lists what the line view shows for each working line, in line order.
    QStringList displays() const
    {
        QStringList list;
        for (const WorkingLine &l : m_form->lines())
            list << l.display;
        return list;
    }
    // Lists each working line's comment in line order, so moves and deletes can be checked to
    // carry the comment with its line.
    QStringList comments() const
    {
        QStringList list;
        for (const WorkingLine &l : m_form->lines())
            list << l.comment;
        return list;
    }
    // visualItemRect is in viewport coordinates, so the click goes to the viewport, not to the
    // tree widget itself.
    static void click(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    // A macro named name, selected, with sub-macro lines named by lines.
    qint64 openMacro(const QString &name, const QStringList &lines = {})
    {
        // Creates the macro straight in the store, then RefreshTree rebuilds the tree so
        // selectNode can find the new node by its id.
        MacroTreeStore store(ConfigDatabase::db());
        const auto macro = store.newMacro(0);
        store.renameMacro(macro->id, name);
        m_form->RefreshTree();
        m_form->selectNode(MacroForm::MacroNode, macro->id);
        // Each name becomes a sub-macro line commented "c" plus the name, so "A" is shown as "Run:
        // A" with comment "cA".
        for (const QString &line : lines)
            m_form->enterLines({QStringLiteral("(SUBMACRO:)") + line}, QStringLiteral("c") + line);
        return macro->id;
    }

    // Held by pointer so init and cleanup can build and destroy them for each test.
    std::unique_ptr<OpenConfigSite> m_site;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    // A plain member that cleanup does not reset; init switches all of it back on, so switches
    // turned off by one test do not reach the next.
    ClientSettings m_settings;
    std::unique_ptr<MacroForm> m_form;
};

void TestMacroForm::init()
{
    m_site = std::make_unique<OpenConfigSite>();
    QVERIFY2(m_site->isOpen(), qPrintable(m_site->openError()));
    m_boxes = std::make_unique<MessageBoxRecorder>();
    // Every switch on makes every entry tab visible unless a test turns a switch off.
    for (int s = 0; s < ClientSettings::SwitchCount; ++s)
        m_settings.setOn(ClientSettings::Switch(s), true);
    MacroForm::Services services;
    // Both services are functions called when needed, so the form sees later changes to
    // m_settings, such as those in tabsFollowThePermissions.
    services.database = [] { return ConfigDatabase::db(); };
    services.settings = [this]() -> const ClientSettings & { return m_settings; };
    m_form = std::make_unique<MacroForm>(services, nullptr);
    // Form_Load runs before show so the tree and combos are filled when the window first appears.
    m_form->Form_Load();
    m_form->show();
}

void TestMacroForm::cleanup()
{
    m_form.reset();
    m_boxes.reset();
    m_site.reset();
}

void TestMacroForm::layout_data()
{
    // Each row lays out its sizes in turn; only the geometry from the last size is checked.
    QTest::addColumn<QList<QSize>>("sizes"); // laid out in turn, twips
    QTest::addColumn<QRect>("tab");
    QTest::addColumn<QRect>("lines");
    QTest::addColumn<QRect>("ok");
    QTest::addColumn<QRect>("tree");
    QTest::addColumn<QRect>("comment");
    QTest::addColumn<int>("commentColumnLeft");
    // At the design size of 12750 by 9105 twips the macro tree is 5655 wide, which is the width
    // less 7095, and the tab's top is 2400, which is the height less 6705.
    QTest::newRow("design size") << QList<QSize>{{12750, 9105}} << QRect(240, 2400, 12180, 4695)
                                 << QRect(6000, 2760, 4455, 3630) << QRect(10560, 7320, 1815, 375)
                                 << QRect(240, 240, 5655, 2055) << QRect(6000, 480, 6135, 1815) << 10475;
    // 2250 twips wider: the tab, line view and tree widen by 2250, and the OK button, comment box
    // and comment column move right by 2250, to 12810, 8250 and 12725.
    QTest::newRow("wider") << QList<QSize>{{15000, 9105}} << QRect(240, 2400, 14430, 4695)
                           << QRect(6000, 2760, 6705, 3630) << QRect(12810, 7320, 1815, 375)
                           << QRect(240, 240, 7905, 2055) << QRect(8250, 480, 6135, 1815) << 12725;
    // At 11000 the tree narrows to 3905, 11000 less 7095, and the comment box moves to 4250, but
    // the tab, line view, OK button and comment column keep their design-size places.
    QTest::newRow("narrower keeps the lower block")
        << QList<QSize>{{11000, 9105}} << QRect(240, 2400, 12180, 4695) << QRect(6000, 2760, 4455, 3630)
        << QRect(10560, 7320, 1815, 375) << QRect(240, 240, 3905, 2055) << QRect(4250, 480, 6135, 1815)
        << 10475;
    // After 15000 then 11000 the lower block keeps the widths it had at 15000, while the tree and
    // comment box follow the narrower width.
    QTest::newRow("wider, then narrower")
        << QList<QSize>{{15000, 9105}, {11000, 9105}} << QRect(240, 2400, 14430, 4695)
        << QRect(6000, 2760, 6705, 3630) << QRect(12810, 7320, 1815, 375) << QRect(240, 240, 3905, 2055)
        << QRect(4250, 480, 6135, 1815) << 12725;
    // 1000 twips taller: the lower block moves down by 1000 while the tree and comment box grow by
    // 1000 in height.
    QTest::newRow("1000 taller") << QList<QSize>{{12750, 10105}} << QRect(240, 3400, 12180, 4695)
                                 << QRect(6000, 3760, 4455, 3630) << QRect(10560, 8320, 1815, 375)
                                 << QRect(240, 240, 5655, 3055) << QRect(6000, 480, 6135, 2815) << 10475;
    // 5000 by 5000 is laid out as 9990 by 7500: tree width 9990 less 7095 gives 2895, tab top 7500
    // less 6705 gives 795, tree height 7500 less 7050 gives 450.
    QTest::newRow("below the minimum springs back")
        << QList<QSize>{{5000, 5000}} << QRect(240, 795, 12180, 4695) << QRect(6000, 1155, 4455, 3630)
        << QRect(10560, 5715, 1815, 375) << QRect(240, 240, 2895, 450) << QRect(3240, 480, 6135, 210)
        << 10475;
}

void TestMacroForm::layout()
{
    QFETCH(QList<QSize>, sizes);
    // A fresh layout object for each row, so a previous row's widest size cannot affect this one.
    MacroFormLayout layout;
    MacroFormLayout::Geometry g;
    // apply is called once for each size, because the result for the last size can depend on the
    // sizes laid out before it.
    for (const QSize &s : sizes)
        g = layout.apply(s.width(), s.height());
    QTEST(g.selectionTab, "tab");
    QTEST(g.detailsTree, "lines");
    QTEST(g.okButton, "ok");
    QTEST(g.macroTree, "tree");
    QTEST(g.commentBox, "comment");
    // Only the left edge of the comment column is checked, since that is what moves with the
    // width.
    QTEST(g.commentsTree.left(), "commentColumnLeft");
}

void TestMacroForm::treeButtonsLeaveTheFirstRowFree()
{
    // Geometry is only settled once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Checks at the size the form opens with and again 200 by 150 pixels larger, so the buttons
    // stay off the first row as the window grows.
    for (const QSize &size : {m_form->size(), m_form->size() + QSize(200, 150)}) {
        m_form->resize(size);
        // Lets the resize lay out the children before positions are read.
        QCoreApplication::processEvents();
        QTreeWidget *tree = m_form->MacroTree;
        const QRect row = tree->visualItemRect(tree->topLevelItem(0));
        QVERIFY(!row.isEmpty());
        // The row rectangle is moved from viewport to form coordinates so it can be compared with
        // the buttons' places.
        const QRect shown(tree->viewport()->mapTo(m_form.get(), row.topLeft()), row.size());
        for (const QPushButton *button : {m_form->ExpandButton, m_form->UnExpandAllButton}) {
            const QRect placed(button->mapTo(m_form.get(), QPoint(0, 0)), button->size());
            QVERIFY2(!placed.intersects(shown), qPrintable(button->text()));
        }
    }
    // Setting MACROFORM_SCREENSHOT keeps a picture of this check, named after the given file with
    // -tree before .png.
    if (qEnvironmentVariableIsSet("MACROFORM_SCREENSHOT"))
        m_form->grab().save(qEnvironmentVariable("MACROFORM_SCREENSHOT")
                                .replace(QStringLiteral(".png"), QStringLiteral("-tree.png")));
}

void TestMacroForm::everyControlReachableAtTheMinimumSize()
{
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // The resize is waited on, because the window system may apply it later.
    m_form->resize(m_form->minimumSize());
    QTRY_COMPARE(m_form->size(), m_form->minimumSize());
    // At the minimum size the form's content sits in this scroll area, so every control must be
    // reachable by scrolling.
    auto *scroll = m_form->findChild<QScrollArea *>(QStringLiteral("MacroFormScroll"));
    QVERIFY(scroll);
    const QList<QWidget *> controls{m_form->ExpandButton,      m_form->UnExpandAllButton,
                                    m_form->CommentsCheck,     m_form->CommentsTree,
                                    m_form->DelayFrame,        m_form->enterdelaybutton,
                                    m_form->ViewRunningButton, m_form->Test1button,
                                    m_form->exitbutton,        m_form->SelectionTab->Entercorvessabutton};
    for (QWidget *w : controls) {
        // Zero margins ask the scroll area to bring exactly the control into view, and the control
        // must then lie wholly inside the viewport.
        scroll->ensureWidgetVisible(w, 0, 0);
        const QRect shown(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
        QVERIFY2(scroll->viewport()->rect().contains(shown),
                 qPrintable(w->objectName() + w->metaObject()->className()));
    }
}

void TestMacroForm::minimumSizeShowsEveryControlWhole()
{
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->resize(m_form->minimumSize());
    QTRY_COMPARE(m_form->size(), m_form->minimumSize());
    auto *scroll = m_form->findChild<QScrollArea *>(QStringLiteral("MacroFormScroll"));
    QVERIFY(scroll);
    // The visible part of the window, in form coordinates, that every control must lie within
    // without scrolling.
    const QRect window(scroll->viewport()->mapTo(m_form.get(), QPoint(0, 0)), scroll->viewport()->size());
    const auto placed = [this](const QWidget *w) {
        return QRect(w->mapTo(m_form.get(), QPoint(0, 0)), w->size());
    };
    const auto text = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    const auto name = [&](const QWidget *w) {
        return w->objectName() + QLatin1Char(' ') + w->metaObject()->className() + QStringLiteral(" at ") +
               text(placed(w));
    };

    // The macro tree, the editor's main control, shows a few rows; the comment box a whole line.
    QTreeWidget *tree = m_form->MacroTree;
    // The height of one tree row, used to require at least four rows to show.
    const int row = tree->visualItemRect(tree->topLevelItem(0)).height();
    QVERIFY(row > 0);
    QVERIFY2(tree->viewport()->height() >= 4 * row,
             qPrintable(QStringLiteral("%1 px for rows of %2 px").arg(tree->viewport()->height()).arg(row)));
    QPlainTextEdit *box = m_form->MacroCommentsTextBox;
    // One text line plus the document margin above and below it.
    QVERIFY(box->viewport()->height() >= box->fontMetrics().height() + 2 * box->document()->documentMargin());

    // Nothing needs scrolling, and no control covers another. The line view, its comment column,
    // their headings and the delay entry lie over the tab strip's pane, beside each tab's frame.
    QLabel *heading = nullptr;
    // The "Macro Details" heading has no member of its own, so it is found by its text.
    for (QLabel *label : m_form->findChildren<QLabel *>())
        if (label->text() == QStringLiteral("Macro Details"))
            heading = label;
    QVERIFY(heading);
    // Controls that must lie apart from one another; they are not compared with those in
    // overStrip, which lie over SelectionTab.
    const QList<QWidget *> apart{tree,
                                 m_form->ExpandButton,
                                 m_form->UnExpandAllButton,
                                 m_form->CommentsLabel,
                                 box,
                                 m_form->SelectionTab,
                                 m_form->ViewRunningButton,
                                 m_form->Test1button,
                                 m_form->exitbutton};
    // Controls placed over the tab strip's pane; they must not overlap each other or any tab's
    // frame.
    const QList<QWidget *> overStrip{heading, m_form->CommentsCheck, m_form->MacroDetailsTree,
                                     m_form->CommentsTree, m_form->DelayFrame};
    // Each control must lie inside the visible window, and each pair within a group must not
    // intersect.
    for (const QList<QWidget *> &group : {apart, overStrip})
        for (qsizetype i = 0; i < group.size(); ++i) {
            QVERIFY2(window.contains(placed(group[i])), qPrintable(name(group[i])));
            for (qsizetype j = i + 1; j < group.size(); ++j)
                QVERIFY2(!placed(group[i]).intersects(placed(group[j])),
                         qPrintable(name(group[i]) + QStringLiteral(" / ") + name(group[j])));
        }
    MacroEntryTabs *tabs = m_form->SelectionTab;
    // The pane is the tab widget's area below its tab bar.
    const QRect pane = placed(tabs).adjusted(0, tabs->tabBar()->height(), 0, 0);
    for (const QWidget *w : overStrip)
        QVERIFY2(pane.contains(placed(w)), qPrintable(name(w) + QStringLiteral(" outside ") + text(pane)));
    // Each tab is made current so its frame is laid out before it is compared with the overStrip
    // controls.
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        // Each tab page holds a frame named frame followed by the tab's index.
        const QWidget *frame = tabs->widget(tab)->findChild<QWidget *>(QStringLiteral("frame%1").arg(tab));
        QVERIFY(frame);
        QVERIFY2(pane.contains(placed(frame)), qPrintable(tabs->tabText(tab)));
        for (const QWidget *w : overStrip)
            QVERIFY2(!placed(frame).intersects(placed(w)),
                     qPrintable(tabs->tabText(tab) + QStringLiteral(" / ") + name(w)));
    }
}

void TestMacroForm::firstSizeShowsCaptionsWhole()
{
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Every tab's caption, without the strip's scroll buttons.
    QTabBar *bar = m_form->SelectionTab->tabBar();
    // Each tab's rectangle inside the bar means every caption shows without the strip needing
    // scroll buttons.
    for (int i = 0; i < bar->count(); ++i)
        QVERIFY2(bar->rect().contains(bar->tabRect(i)), qPrintable(bar->tabText(i)));
    // Each tree button is at least as wide as its size hint, so its caption is not cut.
    for (QPushButton *b : {m_form->ExpandButton, m_form->UnExpandAllButton})
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
    // A comment's 15 characters and its "..".
    openMacro(QStringLiteral("Lobby"), {"A"});
    // Line numbers are 1-based.
    QVERIFY(m_form->selectLine(1));
    QTest::keyClicks(m_form->MacroCommentsTextBox, QStringLiteral("Entrance lights at dusk"));
    const QString brief = m_form->CommentsTree->topLevelItem(0)->text(0);
    // The preview keeps the first 15 characters, "Entrance lights", and adds "..".
    QCOMPARE(brief, QStringLiteral("Entrance lights.."));
    // The 8 pixels leave room for the item's margins, so the preview shows whole in the comment
    // column.
    QVERIFY(m_form->CommentsTree->fontMetrics().horizontalAdvance(brief) + 8 <=
            m_form->CommentsTree->viewport()->width());
    // The e-mail tab shows every recipient, wrapped within its frame.
    QSqlQuery mail(ConfigDatabase::db());
    // Three long recipients so the label has to wrap within its frame.
    QVERIFY(mail.exec(QStringLiteral(
        "INSERT INTO Emails (EmailName, Receipients, Subject) VALUES ('Night report', "
        "'facilities@site.example; security.desk@site.example; manager@site.example', 'Lights left on')")));
    // Reloads the controls so the e-mail combo lists the new row.
    m_form->UpdateControls();
    MacroEntryTabs *tabs = m_form->SelectionTab;
    tabs->setCurrentIndex(MacroEntryTabs::EmailTab);
    tabs->emailcombo->setCurrentIndex(0);
    // setCurrentIndex alone does not emit activated, which Qt only sends for user choices, so it
    // is emitted by hand to run the form's handler.
    emit tabs->emailcombo->activated(0);
    QCoreApplication::processEvents();
    QLabel *recipients = tabs->RecipientLabel;
    // The label's right edge within its parent and a height at least heightForWidth mean the
    // wrapped recipient text is not cut off.
    QVERIFY(recipients->geometry().right() <= recipients->parentWidget()->rect().right());
    QVERIFY(recipients->height() >= recipients->heightForWidth(recipients->width()));
    if (qEnvironmentVariableIsSet("MACROFORM_SCREENSHOT"))
        m_form->grab().save(qEnvironmentVariable("MACROFORM_SCREENSHOT")
                                .replace(QStringLiteral(".png"), QStringLiteral("-first.png")));
}

void TestMacroForm::linesEnterMoveAndDelete()
{
    // Nothing selected in the tree: Enter stores nothing.
    m_form->MacroTree->setCurrentItem(nullptr);
    // With no node current the enter is dropped before anything reaches the database.
    m_form->enterLines({QStringLiteral("(DELAY:)1")}, QString());
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM MacrosDetails")).toInt(), 0);

    const qint64 id = openMacro(QStringLiteral("Hall"), {"A", "B", "C", "D", "E"});
    QCOMPARE(displays(), (QStringList{"Run: A", "Run: B", "Run: C", "Run: D", "Run: E"}));
    m_form->moveLine(2, 4);
    QCOMPARE(displays(), (QStringList{"Run: A", "Run: C", "Run: D", "Run: B", "Run: E"}));
    // Comments move with their lines.
    QCOMPARE(comments(), (QStringList{"cA", "cC", "cD", "cB", "cE"}));
    m_form->moveLine(4, 2);
    QCOMPARE(displays(), (QStringList{"Run: A", "Run: B", "Run: C", "Run: D", "Run: E"}));

    // A preset line entered through the Corvessa tab takes the selected line's place.
    MacroEntryTabs *tabs = m_form->SelectionTab;
    QVERIFY(tabs->isEnabled());
    QVERIFY(m_form->selectLine(4));
    tabs->AreaCombo->setCurrentIndex(12);
    // Emitting activated fills the preset combo for the chosen area.
    emit tabs->AreaCombo->activated(12);
    QCOMPARE(tabs->PresetCombo->count(), 96);
    tabs->PresetCombo->setCurrentIndex(3);
    tabs->fadetimetextbox->setText(QStringLiteral("1000.5"));
    QTest::mouseClick(tabs->Entercorvessabutton, Qt::LeftButton);
    // 1000.5 seconds is over the 1000 second limit, so a message is shown.
    QCOMPARE(m_boxes->texts(), QStringList{"Fade times can not exceed 1000 secs"});
    // The refused line is not entered, and the box is left showing the fade cut to 1000.
    QCOMPARE(m_form->lines().size(), 5); // the cut fade is shown, not entered
    QCOMPARE(tabs->fadetimetextbox->text(), QStringLiteral("1000"));
    tabs->fadetimetextbox->setText(QStringLiteral("1.5"));
    QTest::mouseClick(tabs->Entercorvessabutton, Qt::LeftButton);
    QCOMPARE(displays().at(3), QStringLiteral("Area 12 to Preset 4 over 1.5sec"));
    QCOMPARE(displays().at(4), QStringLiteral("Run: D"));
    // After entering, the form reloads with no line selected, so the next line entered goes at the
    // end.
    QCOMPARE(m_form->selectedLine(), 0); // every reload leaves no line selected

    // A channel level typed too high is cut to 100 on Enter.
    tabs->AreaChannelCombo->setCurrentIndex(1);
    emit tabs->AreaChannelCombo->activated(1);
    tabs->ChannelCombo->setCurrentIndex(3);
    // "150 %" is over 100, so it is stored as 100; the typed channel fade of 300 is shown as 255.0
    // seconds.
    tabs->SetToLevelTextBox->setText(QStringLiteral("150 %"));
    tabs->ChannelFadeTextBox->setText(QStringLiteral("300"));
    QTest::mouseClick(tabs->EnterCorvessaChannelButton, Qt::LeftButton);
    // Nothing was selected, so the channel line goes last, making seven lines.
    QCOMPARE(displays().last(), QStringLiteral("Area 1, Channel 4 to 100% over 255.0sec"));

    // The e-mail tab without a choice says so and adds nothing.
    m_boxes->clear();
    QTest::mouseClick(tabs->EmailEnterbutton, Qt::LeftButton);
    QCOMPARE(m_boxes->texts(), QStringList{"You must select an email from the list"});
    // Still seven lines: the refused e-mail entry added none.
    QCOMPARE(m_form->lines().size(), 7);

    // Delete the second line.
    QVERIFY(m_form->selectLine(2));
    m_form->DeleteMacroDetailMenuItem_Click();
    QCOMPARE(comments().mid(0, 3), (QStringList{"cA", "cC", ""}));
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM MacrosDetails WHERE Macro_ID = ?"), {id}).toInt(), 6);

    // MACROFORM_SCREENSHOT=file.png keeps a picture of the window for a look.
    if (qEnvironmentVariableIsSet("MACROFORM_SCREENSHOT")) {
        m_form->selectLine(3);
        const QString file = qEnvironmentVariable("MACROFORM_SCREENSHOT");
        m_form->grab().save(file);
        // Tab 0 is already in the window picture, so the extra pictures start at tab 1.
        for (int tab = 1; tab < m_form->SelectionTab->count(); ++tab) {
            m_form->SelectionTab->setCurrentIndex(tab);
            m_form->SelectionTab->grab().save(
                QString(file).replace(QStringLiteral(".png"), QStringLiteral("-tab%1.png").arg(tab)));
        }
    }
}

void TestMacroForm::dropsInTheTrees()
{
    const qint64 id = openMacro(QStringLiteral("Hall"), {"A", "B", "C", "D", "E"});
    // Line 2 dragged onto line 4 lands after it, with its comment.
    QTreeWidget *lines = m_form->MacroDetailsTree;
    click(lines, lines->topLevelItem(1));
    QCOMPARE(m_form->selectedLine(), 2);
    TreeDrop::drop(lines, TreeDrop::dragData(lines, lines->topLevelItem(1)), lines->topLevelItem(3));
    QTRY_COMPARE(displays(), (QStringList{"Run: A", "Run: C", "Run: D", "Run: B", "Run: E"}));
    QCOMPARE(comments(), (QStringList{"cA", "cC", "cD", "cB", "cE"}));
    // A drag from the macro tree moves no line.
    click(lines, lines->topLevelItem(0));
    // Data dragged from the macro tree is dropped on the line view; the order must stay as it was.
    TreeDrop::drop(lines, TreeDrop::dragData(m_form->MacroTree, m_form->MacroTree->topLevelItem(0)),
                   lines->topLevelItem(2));
    QCoreApplication::processEvents();
    QCOMPARE(displays(), (QStringList{"Run: A", "Run: C", "Run: D", "Run: B", "Run: E"}));

    // In the macro tree a macro dropped on a folder moves into it.
    const auto folder = MacroTreeStore(ConfigDatabase::db()).newFolder(0);
    // The new folder only appears after the tree is rebuilt.
    m_form->RefreshTree();
    // Both nodes are found by id before the drag, since selecting one changes the current item.
    QVERIFY(m_form->selectNode(MacroForm::MacroNode, id));
    QTreeWidgetItem *macro = m_form->selectedNode();
    QVERIFY(m_form->selectNode(MacroForm::FolderNode, folder->id));
    QTreeWidgetItem *target = m_form->selectedNode();
    click(m_form->MacroTree, macro);
    TreeDrop::drop(m_form->MacroTree, TreeDrop::dragData(m_form->MacroTree, macro), target);
    // The store must record the macro's folder as the new folder; QTRY allows the drop to be
    // handled later.
    QTRY_COMPARE(
        value(QStringLiteral("SELECT MacroFolder_ID FROM Macros WHERE Macro_ID = ?"), {id}).toLongLong(),
        folder->id);
}

void TestMacroForm::typedNumbers_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    // An empty refusedAs means the typed value is expected to be accepted, and stored then names
    // the query that reads it back.
    QTest::addColumn<QString>("refusedAs"); // the caption the message names; empty: stored
    QTest::addColumn<QString>("stored");    // a query for what was stored
    QTest::addColumn<double>("expected");
    // 12.345 is kept to two places, as 12.34.
    QTest::newRow("a fade to two places") << "fadetimetextbox"
                                          << "12.345"
                                          << ""
                                          << "SELECT Fade FROM Corvessa" << 12.34;
    QTest::newRow("a fade that is no number") << "fadetimetextbox"
                                              << "abc"
                                              << "Fade (secs)"
                                              << "" << 0.0;
    QTest::newRow("a level that is no number") << "SetToLevelTextBox"
                                               << "abc"
                                               << "Set to level (%)"
                                               << "" << 0.0;
    QTest::newRow("an empty channel fade") << "ChannelFadeTextBox"
                                           << ""
                                           << "Fade (secs)"
                                           << "" << 0.0;
    // The unit after the number is accepted, and 40 is stored.
    QTest::newRow("a level with its unit") << "SetToLevelTextBox"
                                           << "40 %"
                                           << ""
                                           << "SELECT Level FROM Corvessa" << 40.0;
    // The caption named in the message for the minutes box is "Insert a delay of: M".
    QTest::newRow("delay minutes that are no number") << "DelayMinutesTextBox"
                                                      << "ten"
                                                      << "Insert a delay of: M"
                                                      << "" << 0.0;
    // With hours and minutes set to 0, a delay of 2.5 seconds is stored as 2.5.
    QTest::newRow("delay seconds") << "delaytextbox"
                                   << "2.5"
                                   << ""
                                   << "SELECT Delay FROM MacrosDetails" << 2.5;
}

void TestMacroForm::typedNumbers()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, refusedAs);
    QFETCH(QString, stored);
    QFETCH(double, expected);
    openMacro(QStringLiteral("Numbers"));
    // Valid area, preset, channel, hours and minutes are set first, so only the typed box can
    // cause a refusal.
    MacroEntryTabs *tabs = m_form->SelectionTab;
    tabs->AreaCombo->setCurrentIndex(1);
    emit tabs->AreaCombo->activated(1);
    tabs->PresetCombo->setCurrentIndex(0);
    tabs->AreaChannelCombo->setCurrentIndex(1);
    emit tabs->AreaChannelCombo->activated(1);
    tabs->ChannelCombo->setCurrentIndex(0);
    m_form->DelayHoursTextBox->setText(QStringLiteral("0"));
    m_form->DelayMinutesTextBox->setText(QStringLiteral("0"));
    // The box is looked up by its object name from the data row.
    auto *edit = m_form->findChild<QLineEdit *>(box);
    QVERIFY(edit);
    // The delay button by default; boxes on the Corvessa tabs use that tab's own Enter button
    // instead.
    QPushButton *enter = m_form->enterdelaybutton;
    if (box == QStringLiteral("fadetimetextbox")) {
        tabs->setCurrentIndex(MacroEntryTabs::CorvessaTab);
        enter = tabs->Entercorvessabutton;
    } else if (edit->parentWidget() == tabs->EnterCorvessaChannelButton->parentWidget()) {
        tabs->setCurrentIndex(MacroEntryTabs::CorvessaChannelsTab);
        enter = tabs->EnterCorvessaChannelButton;
    }
    edit->setFocus();
    // Selecting all and pressing Backspace empties the box by key, so an empty row types nothing
    // after it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed);
    QTest::mouseClick(enter, Qt::LeftButton);
    // Accepted: no message, exactly one line, and the stored value matches.
    if (refusedAs.isEmpty()) {
        QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join('|')));
        QCOMPARE(m_form->lines().size(), 1);
        QCOMPARE(value(stored).toDouble(), expected);
    } else {
        // Refused: one message built from the box's caption and the typed text, no line, and the
        // box still holding what was typed.
        QCOMPARE(m_boxes->texts(), QStringList{MacroEntryTabs::NotANumber.arg(refusedAs, typed)});
        QCOMPARE(m_form->lines().size(), 0);
        QCOMPARE(edit->text(), typed);
    }
}

void TestMacroForm::delayEntry()
{
    openMacro(QStringLiteral("Waits"));
    // Nothing lies over the delay entry's button.
    const QPoint centre =
        m_form->enterdelaybutton->mapTo(m_form.get(), m_form->enterdelaybutton->rect().center());
    // childAt returns the topmost child at the button's centre, so anything laid over the button
    // would be found here instead.
    QWidget *top = m_form->childAt(centre);
    QVERIFY2(top == m_form->enterdelaybutton,
             top ? qPrintable(top->metaObject()->className() + QStringLiteral(" ") + top->objectName())
                 : "none");
    m_form->DelayHoursTextBox->setText(QStringLiteral("0"));
    m_form->DelayMinutesTextBox->setText(QStringLiteral("90"));
    m_form->delaytextbox->setText(QStringLiteral("5"));
    // 0 hours, 90 minutes and 5 seconds is shown as 1 hour 30 minutes 5.0 seconds and stored as
    // 3600 + 1800 + 5 = 5405 seconds.
    QTest::mouseClick(m_form->enterdelaybutton, Qt::LeftButton);
    QCOMPARE(m_form->DelayHoursTextBox->text(), QStringLiteral("1"));
    QCOMPARE(m_form->DelayMinutesTextBox->text(), QStringLiteral("30"));
    QCOMPARE(m_form->delaytextbox->text(), QStringLiteral("5.0"));
    QCOMPARE(displays(), QStringList{"Delay for 1 hours 30 mins 5.0 secs "});
    QCOMPARE(value(QStringLiteral("SELECT Delay FROM MacrosDetails")).toDouble(), 5405.0);
    // A delay line gets no description of its own.
    QCOMPARE(value(QStringLiteral("SELECT Description FROM MacrosDetails")).toString(), QString());

    m_form->DelayHoursTextBox->setText(QStringLiteral("99"));
    m_form->DelayMinutesTextBox->setText(QStringLiteral("0"));
    m_form->delaytextbox->setText(QStringLiteral("1"));
    // 99 hours and 1 second is over the limit, so it is refused with one message and the line
    // count stays at one.
    QTest::mouseClick(m_form->enterdelaybutton, Qt::LeftButton);
    QCOMPARE(m_boxes->texts().size(), 1);
    QVERIFY(m_boxes->texts().first().startsWith(
        QStringLiteral("You can not enter a total delay time longer than 99 hours")));
    QCOMPARE(m_form->lines().size(), 1);
    m_form->delaytextbox->setText(QStringLiteral("0"));
    QTest::mouseClick(m_form->enterdelaybutton, Qt::LeftButton);
    // 99 hours and 0 seconds is 356400 seconds, which is accepted.
    QCOMPARE(m_form->lines().size(), 2); // exactly 99 hours passes

    // A folder selected: the delay Enter does nothing at all.
    m_boxes->clear();
    // The top node is selected, so there is no macro to add to.
    m_form->selectNode(MacroForm::RootNode, 0);
    m_form->delaytextbox->setText(QStringLiteral("9999999"));
    // Even 9999999 seconds, which is over the limit, brings no message, because the enter is
    // dropped before any check.
    QTest::mouseClick(m_form->enterdelaybutton, Qt::LeftButton);
    QVERIFY(m_boxes->texts().isEmpty());
}

void TestMacroForm::commentBoxWritesOnlyWhatIsTyped()
{
    const qint64 id = openMacro(QStringLiteral("Lobby"), {"A", "B"});
    QSqlQuery blank(ConfigDatabase::db());
    // Clears every line comment so any later non-null Description can only come from typing.
    QVERIFY(blank.exec(QStringLiteral("UPDATE MacrosDetails SET Description = NULL")));
    MacroTreeStore store(ConfigDatabase::db());
    const auto folder = store.newFolder(0);
    m_form->RefreshTree();

    // Showing a folder, a macro and a line stores nothing, not even the placeholder.
    // A folder shows its comment box; the top node "Macros" has no folder row, so it shows none.
    QVERIFY(m_form->selectNode(MacroForm::RootNode, 0));
    QCOMPARE(m_form->CommentsLabel->text(), QString());
    QVERIFY(m_form->MacroCommentsTextBox->isHidden());
    QVERIFY(m_form->selectNode(MacroForm::FolderNode, folder->id));
    QCOMPARE(m_form->CommentsLabel->text(), QStringLiteral("Folder Comments:"));
    QVERIFY(!m_form->MacroCommentsTextBox->isHidden());
    QVERIFY(m_form->selectNode(MacroForm::MacroNode, id));
    QCOMPARE(m_form->CommentsLabel->text(), QStringLiteral("Macro Comments:"));
    QVERIFY(m_form->selectLine(1));
    QCOMPARE(m_form->CommentsLabel->text(), QStringLiteral("Code Comments for Line 1"));
    QCOMPARE(m_form->MacroCommentsTextBox->placeholderText(), QStringLiteral("<no comments>"));
    // Showing each node must not write the placeholder or anything else as a description.
    QVERIFY(value(QStringLiteral("SELECT Description FROM MacroFolders")).isNull());
    QVERIFY(value(QStringLiteral("SELECT Description FROM Macros")).isNull());
    QCOMPARE(
        value(QStringLiteral("SELECT COUNT(*) FROM MacrosDetails WHERE Description IS NOT NULL")).toInt(), 0);

    // Typing stores into line 1; a running-line mark on line 2 does not move the target.
    QTest::keyClicks(m_form->MacroCommentsTextBox, QStringLiteral("first"));
    m_form->markRunningLine(QStringLiteral("Lobby"), 2);
    QCOMPARE(m_form->selectedLine(), 2);
    QCOMPARE(m_form->MacroDetailsTree->topLevelItem(1)->background(0).color(), QColor(192, 192, 255));
    QTest::keyClicks(m_form->MacroCommentsTextBox, QStringLiteral(" line"));
    QCOMPARE(
        value(QStringLiteral("SELECT Description FROM MacrosDetails ORDER BY MacroDetails_ID")).toString(),
        QStringLiteral("first line"));
    QCOMPARE(
        value(QStringLiteral("SELECT COUNT(*) FROM MacrosDetails WHERE Description IS NOT NULL")).toInt(), 1);
    // Ten characters are under the 15 kept, yet ".." is still added.
    QCOMPARE(m_form->CommentsTree->topLevelItem(0)->text(0), QStringLiteral("first line.."));
    // A name differing in letter case marks nothing; neither does a line beyond the last.
    m_form->markRunningLine(QStringLiteral("lobby"), 1);
    m_form->markRunningLine(QStringLiteral("Lobby"), 9);
    QCOMPARE(m_form->selectedLine(), 2);
}

void TestMacroForm::deletedMacroLeavesNoComment()
{
    const qint64 id = openMacro(QStringLiteral("Gone"));
    // The new macro is selected, so its comment box shows.
    QCOMPARE(m_form->CommentsLabel->text(), QStringLiteral("Macro Comments:"));
    // "Delete" from the macro's pop-up menu.
    QTreeWidget *tree = m_form->MacroTree;
    QVERIFY(m_form->selectNode(MacroForm::MacroNode, id));
    const QPoint at = tree->visualItemRect(m_form->selectedNode()).center();
    // The menu event is sent to the viewport at the item's centre, in viewport and global
    // coordinates, as a right mouse click would be.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &menuEvent);
    QMenu *menu = nullptr;
    // The menu opens as the active popup, so it is waited for rather than read at once.
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QAction *remove = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == QStringLiteral("Delete"))
            remove = a;
    QVERIFY(remove);
    // Clicks the centre of the "Delete" entry to choose it.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(remove).center());
    QTRY_COMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Macros")).toInt(), 0);
    // With the macro gone no node is selected, and the comment label and box are cleared.
    QVERIFY(!m_form->selectedNode());
    QCOMPARE(m_form->CommentsLabel->text(), QString());
    QVERIFY(m_form->MacroCommentsTextBox->isHidden());
}

void TestMacroForm::renameInTheTree()
{
    const qint64 door = openMacro(QStringLiteral("Door"));
    openMacro(QStringLiteral("Hall"));
    // The spy is made after both macros exist, so only renames made in the tree are counted.
    QSignalSpy renamed(m_form.get(), &MacroForm::macroRenamed);
    QVERIFY(m_form->selectNode(MacroForm::MacroNode, door));
    QTreeWidgetItem *node = m_form->selectedNode();
    // A name already used by another macro is refused with a message, and the node goes back to
    // "Door".
    node->setText(0, QStringLiteral("Hall"));
    QCOMPARE(m_boxes->texts(),
             QStringList{"That Macro name already exists. You need to call this Macro something else."});
    QCOMPARE(node->text(0), QStringLiteral("Door"));
    m_boxes->clear();
    // "2nd door" is refused too, and the node again goes back to "Door".
    node->setText(0, QStringLiteral("2nd door"));
    QVERIFY(
        m_boxes->texts().first().startsWith(QStringLiteral("Sorry, you can only use Letters and Numbers")));
    QCOMPARE(node->text(0), QStringLiteral("Door"));
    // "Front Door" is accepted even though it has a space: one rename signal, the store updated,
    // and the sub-macro combo listing the new name.
    node->setText(0, QStringLiteral("Front Door"));
    QCOMPARE(renamed.size(), 1);
    QCOMPARE(value(QStringLiteral("SELECT Macro FROM Macros WHERE Macro_ID = ?"), {door}).toString(),
             QStringLiteral("Front Door"));
    QVERIFY(m_form->SelectionTab->submacrocombo->findText(QStringLiteral("Front Door")) >= 0);
}

void TestMacroForm::tabsFollowThePermissions()
{
    QVERIFY(m_form->SelectionTab->isTabVisible(MacroEntryTabs::CorvessaTab));
    // Only the Corvessa and wav-file switches are turned off; SetPermissions must be called before
    // the tabs change.
    m_settings.setOn(ClientSettings::Switch::MacroCorvessa, false);
    m_settings.setOn(ClientSettings::Switch::MacroWavFiles, false);
    m_form->SetPermissions();
    // Their two tabs are hidden while the tabs for other switches stay visible.
    QVERIFY(!m_form->SelectionTab->isTabVisible(MacroEntryTabs::CorvessaTab));
    QVERIFY(!m_form->SelectionTab->isTabVisible(MacroEntryTabs::MediaTab));
    QVERIFY(m_form->SelectionTab->isTabVisible(MacroEntryTabs::EnableDisableTab));
    QVERIFY(m_form->SelectionTab->isTabVisible(MacroEntryTabs::PlanViewNavTab));
}

// The .moc include is needed because the Q_OBJECT test class is declared in this source file.
QTEST_MAIN(TestMacroForm)
#include "tst_macroform.moc"
