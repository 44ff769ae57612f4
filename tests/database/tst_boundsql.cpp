#include "boundsql.h"
#include "sqlitedatabase.h"
#include "tempsite.h"

#include <QSqlError>
#include <QTest>

// The one way the client's stores run a statement: values bound (never spliced into the SQL), a
// failure's reason handed back (the prepare's own reason when the statement cannot be prepared),
// the reason left alone on success; and a few statements as one transaction.
class TestBoundSql : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void valuesAreBound();
    void failureSaysWhy_data();
    void failureSaysWhy();
    void transactionKeepsAllOrNothing();

private:
    QSqlDatabase db() const { return m_db->db(); }
    QStringList names() const
    {
        QStringList list;
        QSqlQuery q = BoundSql::run(db(), QStringLiteral("SELECT Name FROM Items ORDER BY Id"), {});
        while (q.next())
            list << q.value(0).toString();
        return list;
    }

    std::unique_ptr<TempSite> m_site;
    std::unique_ptr<SqliteDatabase> m_db;
};

void TestBoundSql::init()
{
    m_site = std::make_unique<TempSite>();
    m_db = std::make_unique<SqliteDatabase>(m_site->path(QStringLiteral("bound.db")),
                                            SqliteDatabase::Mode::Create);
    QVERIFY(m_db->isOpen());
    QString error;
    QVERIFY2(BoundSql::run(
                 db(),
                 QStringLiteral("CREATE TABLE Items (Id INTEGER PRIMARY KEY, Name TEXT NOT NULL UNIQUE)"), {},
                 &error)
                 .isActive(),
             qPrintable(error));
}

void TestBoundSql::cleanup()
{
    m_db.reset();
    m_site.reset();
}

void TestBoundSql::valuesAreBound()
{
    QString error;
    const QString awkward = QStringLiteral("O'Brien's \"room\"; DROP TABLE Items --");
    QSqlQuery insert =
        BoundSql::run(db(), QStringLiteral("INSERT INTO Items (Name) VALUES (?)"), {awkward}, &error);
    QVERIFY2(insert.isActive(), qPrintable(error));
    QVERIFY(error.isEmpty());
    QCOMPARE(insert.lastInsertId().toLongLong(), 1);
    QSqlQuery found =
        BoundSql::run(db(), QStringLiteral("SELECT Id FROM Items WHERE Name = ?"), {awkward}, &error);
    QVERIFY(found.isForwardOnly());
    QVERIFY(found.next());
    QCOMPARE(found.value(0).toLongLong(), 1);
}

void TestBoundSql::failureSaysWhy_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("reason"); // a part of the database's words
    QTest::newRow("cannot be prepared") << QStringLiteral("SELECT Name FROM Missing WHERE Id = ?")
                                        << QVariantList{1} << QStringLiteral("no such table: Missing");
    QTest::newRow("fails when run") << QStringLiteral("INSERT INTO Items (Name) VALUES (?)")
                                    << QVariantList{QVariant()} << QStringLiteral("NOT NULL");
}

void TestBoundSql::failureSaysWhy()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(QString, reason);
    QString error;
    const QSqlQuery query = BoundSql::run(db(), sql, values, &error);
    QVERIFY(!query.isActive());
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(query.lastError().text(), error);
    // Without a place for the reason the query still carries it.
    QVERIFY(BoundSql::run(db(), sql, values).lastError().text().contains(reason));
}

void TestBoundSql::transactionKeepsAllOrNothing()
{
    const QString sql = QStringLiteral("INSERT INTO Items (Name) VALUES (?)");
    QString error;
    QVERIFY(BoundSql::inTransaction(
        db(), [&] { return BoundSql::run(db(), sql, {"Hall"}, &error).isActive(); }, &error));
    QCOMPARE(names(), QStringList{"Hall"});
    // The second step breaks the unique name: the first is rolled back, the step's reason kept.
    QVERIFY(!BoundSql::inTransaction(
        db(),
        [&] {
            return BoundSql::run(db(), sql, {"Foyer"}, &error).isActive() &&
                   BoundSql::run(db(), sql, {"Hall"}, &error).isActive();
        },
        &error));
    QVERIFY2(error.contains(QStringLiteral("UNIQUE")), qPrintable(error));
    QCOMPARE(names(), QStringList{"Hall"});
}

QTEST_GUILESS_MAIN(TestBoundSql)
#include "tst_boundsql.moc"
