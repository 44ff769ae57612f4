/*
 * Tests the macro tree store and the plan-view loader against a configuration site that init opens
 * before each test and cleanup closes after it. The store, the insert and value helpers and the
 * loader all use the connection ConfigDatabase::db() returns, so a row the store writes can be
 * read back by a helper query at once. Each test builds its rows through the store or through raw
 * SQL, calls the store, and then checks the tables directly. Within a test the order of calls
 * matters, because default names count up and ids are kept for later calls.
 */
#include "macrotreestore.h"
#include "openconfigsite.h"
#include "planviewlist.h"
#include "sqltest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// The rows behind the macro tree: default names, renames that carry into every line and
// schedule entry naming the macro, deletes that take a macro's lines along, moves and re-sorts;
// and the plan views offered to a plan-view line, which never deletes a view.
class TestMacroTreeStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newNamesCountUp();
    void renameMacroUpdatesReferences();
    void deletes();
    void moves();
    void planViews();

private:
    // Binds the values in order. The tests use the result as the new row's key and pass it to
    // later inserts and store calls.
    static qint64 insert(const QString &sql, const QVariantList &values = {})
    {
        return SqlTest::insert(ConfigDatabase::db(), sql, values);
    }
    static QVariant value(const QString &sql, const QVariantList &values = {})
    {
        return SqlTest::value(ConfigDatabase::db(), sql, values);
    }

    // Remade in init and dropped in cleanup, so each test opens the site afresh and no store
    // outlives it.
    std::unique_ptr<OpenConfigSite> m_site;
};

void TestMacroTreeStore::init()
{
    m_site = std::make_unique<OpenConfigSite>();
    // Every later call reads ConfigDatabase::db(), so a site that fails to open stops the test
    // here and shows openError.
    QVERIFY2(m_site->isOpen(), qPrintable(m_site->openError()));
}

void TestMacroTreeStore::cleanup()
{
    m_site.reset();
}

void TestMacroTreeStore::newNamesCountUp()
{
    MacroTreeStore store(ConfigDatabase::db());
    // The first default name has no number and keeps its trailing space; the next one is numbered
    // 1.
    QCOMPARE(store.newFolder(0)->name, QStringLiteral("new Folder "));
    const auto folder = store.newFolder(0);
    QCOMPARE(folder->name, QStringLiteral("new Folder 1"));
    // Macros keep a count apart from folders, so this macro is still "new Macro " after two
    // folders. The count covers the whole tree: the second macro goes to the root and still gets
    // 1.
    const auto first = store.newMacro(folder->id);
    const auto second = store.newMacro(0);
    QCOMPARE(first->name, QStringLiteral("new Macro "));
    QCOMPARE(second->name, QStringLiteral("new Macro 1"));
    // A new macro sorts by its own key, in its folder.
    QCOMPARE(
        value(QStringLiteral("SELECT SortOrder FROM Macros WHERE Macro_ID = ?"), {second->id}).toLongLong(),
        second->id);
    // newMacro stores the folder it was given in MacroFolder_ID.
    QCOMPARE(value(QStringLiteral("SELECT MacroFolder_ID FROM Macros WHERE Macro_ID = ?"), {first->id})
                 .toLongLong(),
             folder->id);
}

void TestMacroTreeStore::renameMacroUpdatesReferences()
{
    MacroTreeStore store(ConfigDatabase::db());
    // Raw inserts bypass the store, which must then find these names and references in the tables.
    const qint64 door = insert(QStringLiteral("INSERT INTO Macros (Macro) VALUES ('Door')"));
    const qint64 hall = insert(QStringLiteral("INSERT INTO Macros (Macro) VALUES ('Hall')"));
    // The lower-case 'door' is still counted among the two 'Front Door' references below, so
    // references are matched whatever their letter case.
    insert(QStringLiteral("INSERT INTO MacrosDetails (Macro_ID, SubMacro) VALUES (?, 'door')"), {hall});
    insert(QStringLiteral("INSERT INTO MacrosDetails (Macro_ID, CancelMacro) VALUES (?, 'Door')"), {hall});
    // 'All Macros' is not the renamed macro and must come through the rename unchanged.
    insert(QStringLiteral("INSERT INTO MacrosDetails (Macro_ID, EnableMacro) VALUES (?, 'All Macros')"),
           {hall});
    insert(QStringLiteral("INSERT INTO RollcallActions (RollCall, MacrotoRun) VALUES ('R', 'Door')"));
    insert(QStringLiteral("INSERT INTO ScheduleWorkspace (Scheduler_ID, Macro) VALUES (1, 'Door')"));

    QCOMPARE(store.renameMacro(door, QStringLiteral("Hall")), MacroTreeStore::Outcome::Duplicate);
    // The duplicate check ignores letter case: "hall" collides with "Hall".
    QCOMPARE(store.renameMacro(door, QStringLiteral("hall")), MacroTreeStore::Outcome::Duplicate);
    // A refused rename leaves the Macros row as it was.
    QCOMPARE(value(QStringLiteral("SELECT Macro FROM Macros WHERE Macro_ID = ?"), {door}).toString(),
             QStringLiteral("Door"));
    QCOMPARE(store.renameMacro(door, QStringLiteral("DOOR")), MacroTreeStore::Outcome::Done); // its own name
    // This rename must carry into MacrosDetails, RollcallActions and ScheduleWorkspace, as the
    // next checks read back.
    QCOMPARE(store.renameMacro(door, QStringLiteral("Front Door")), MacroTreeStore::Outcome::Done);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM MacrosDetails WHERE SubMacro = 'Front Door'"
                                  " OR CancelMacro = 'Front Door'"))
                 .toInt(),
             2);
    QCOMPARE(value(QStringLiteral("SELECT EnableMacro FROM MacrosDetails WHERE EnableMacro IS NOT NULL"))
                 .toString(),
             QStringLiteral("All Macros"));
    QCOMPARE(value(QStringLiteral("SELECT MacrotoRun FROM RollcallActions")).toString(),
             QStringLiteral("Front Door"));
    QCOMPARE(value(QStringLiteral("SELECT Macro FROM ScheduleWorkspace")).toString(),
             QStringLiteral("Front Door"));

    // This test starts with no folders, so the two new folders are "new Folder " and "new Folder
    // 1".
    const auto folder = store.newFolder(0);
    store.newFolder(0);
    // Folder names get the same duplicate check as macro names.
    QCOMPARE(store.renameFolder(folder->id, QStringLiteral("new Folder 1")),
             MacroTreeStore::Outcome::Duplicate);
    QCOMPARE(store.renameFolder(folder->id, QStringLiteral("Lobby")), MacroTreeStore::Outcome::Done);
}

void TestMacroTreeStore::deletes()
{
    MacroTreeStore store(ConfigDatabase::db());
    // Builds folder > inner > macro, so both folders start out non-empty.
    const auto folder = store.newFolder(0);
    const auto inner = store.newFolder(folder->id);
    const auto macro = store.newMacro(inner->id);
    const qint64 corvessa = insert(QStringLiteral("INSERT INTO Corvessa (Area) VALUES (1)"));
    const qint64 wav = insert(QStringLiteral("INSERT INTO WAVfiles (WAVFile) VALUES ('a.wav')"));
    // Two detail lines point at a Corvessa row and a WAVfiles row. The count loop shows that
    // deleteMacro removes those rows along with the macro and its lines.
    insert(QStringLiteral("INSERT INTO MacrosDetails (Macro_ID, Corvessa_ID) VALUES (?, ?)"),
           {macro->id, corvessa});
    insert(QStringLiteral("INSERT INTO MacrosDetails (Macro_ID, WAVfile_ID) VALUES (?, ?)"),
           {macro->id, wav});

    QCOMPARE(store.deleteFolder(folder->id), MacroTreeStore::Outcome::NotEmpty); // holds a folder
    QCOMPARE(store.deleteFolder(inner->id), MacroTreeStore::Outcome::NotEmpty);  // holds a macro
    QCOMPARE(store.deleteMacro(macro->id), MacroTreeStore::Outcome::Done);
    for (const char *table : {"Macros", "MacrosDetails", "Corvessa", "WAVfiles"})
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt(), 0);
    // The folders can only go inside out: folder holds inner until inner has been deleted.
    QCOMPARE(store.deleteFolder(inner->id), MacroTreeStore::Outcome::Done);
    QCOMPARE(store.deleteFolder(folder->id), MacroTreeStore::Outcome::Done);
}

void TestMacroTreeStore::moves()
{
    MacroTreeStore store(ConfigDatabase::db());
    const auto a = store.newFolder(0);
    const auto b = store.newFolder(a->id);
    // Moving a under b, its own child, would make a cycle, so the store refuses it.
    QCOMPARE(store.moveFolder(a->id, b->id), MacroTreeStore::Outcome::Refused); // its own sub-tree
    QCOMPARE(store.moveFolder(a->id, a->id), MacroTreeStore::Outcome::Refused);
    // An id of 0 stands for the root, where a folder can always move.
    QCOMPARE(store.moveFolder(b->id, 0), MacroTreeStore::Outcome::Done);

    // T sorts 4th in folder a, M 9th elsewhere: M takes T's place and folder, the rest move down.
    QList<qint64> ids;
    // Macros 0 to 4 go into folder a and macros 5 to 9 into the root, so t = ids[3] and m =
    // ids[8].
    for (int i = 0; i < 10; ++i)
        ids << store.newMacro(i < 5 ? a->id : 0)->id;
    const qint64 t = ids[3], m = ids[8];
    QCOMPARE(store.moveMacroBefore(m, t), MacroTreeStore::Outcome::Done);
    // The expected list is read in the order macros() returns it, filtered to folder a. After the
    // move that folder holds six macros.
    QList<MacroTreeStore::Macro> order = store.macros();
    QStringList names;
    for (const auto &macro : order)
        if (macro.folderId == a->id)
            names << QString::number(macro.id);
    QCOMPARE(names, (QStringList{QString::number(ids[0]), QString::number(ids[1]), QString::number(ids[2]),
                                 QString::number(m), QString::number(t), QString::number(ids[4])}));
    // Moving m back to the root is Done.
    QCOMPARE(store.moveMacroToFolder(m, 0), MacroTreeStore::Outcome::Done);
    // moveMacroBefore gives Failed when the target macro does not exist.
    QCOMPARE(store.moveMacroBefore(m, 99999), MacroTreeStore::Outcome::Failed);
}

void TestMacroTreeStore::planViews()
{
    QString error;
    // An empty table gets its first view.
    QList<PlanViewList::View> views =
        PlanViewList::load(ConfigDatabase::db(), QStringLiteral("/site/planview.jpg"), &error);
    QCOMPARE(views.size(), 1);
    QCOMPARE(views[0].label, QStringLiteral("Project"));
    QCOMPARE(value(QStringLiteral("SELECT WMFFile FROM TreeView")).toString(),
             QStringLiteral("/site/planview.jpg"));
    const qint64 project = views[0].id;
    // A child read before its parent, an orphan and its own child, a second top view.
    const qint64 office =
        insert(QStringLiteral("INSERT INTO TreeView (Label, ChildOf) VALUES ('Office', 0)"));
    const qint64 ground =
        insert(QStringLiteral("INSERT INTO TreeView (Label, ChildOf) VALUES ('Ground Floor', ?)"), {project});
    QSqlQuery q(ConfigDatabase::db());
    QVERIFY(q.exec(
        QStringLiteral("UPDATE TreeView SET ChildOf = %1 WHERE TreeView_ID = %2").arg(ground).arg(office)));
    // Parent 999 does not exist, so 'Lost' and its child can never reach a top view.
    const qint64 orphan =
        insert(QStringLiteral("INSERT INTO TreeView (Label, ChildOf) VALUES ('Lost', 999)"));
    insert(QStringLiteral("INSERT INTO TreeView (Label, ChildOf) VALUES ('Under lost', ?)"), {orphan});
    insert(QStringLiteral("INSERT INTO TreeView (Label, ChildOf) VALUES ('Annex', 0)"));

    // An empty path is passed here because the table already has rows.
    views = PlanViewList::load(ConfigDatabase::db(), QString(), &error);
    QStringList paths;
    for (const auto &v : views)
        paths << v.fullPath;
    // fullPath joins labels with a backslash from the top view down. Both top views come before
    // their descendants, and neither 'Lost' nor 'Under lost' appears.
    QCOMPARE(paths,
             (QStringList{"Project", "Annex", "Project\\Ground Floor", "Project\\Ground Floor\\Office"}));
    // Six rows are inserted and six remain: unreachable views are left out of the list but stay in
    // the table.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TreeView")).toInt(), 6); // nothing deleted
}

QTEST_GUILESS_MAIN(TestMacroTreeStore)
#include "tst_macrotreestore.moc"
