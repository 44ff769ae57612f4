/*
 * Tests how ScheduleRule::fromRecord turns one QSqlRecord into a rule, and how ScheduleExceptions
 * answers whether a day is listed in a schedule group. Records are built in memory, so column
 * names can be written in any case, Yes/No columns can hold 0 or 1, and a column can be null or
 * left out. Every unreadable value must fail the read, with an error that names the column.
 * initTestCase opens the in-memory connection "groups" that exceptionDates reads, and
 * cleanupTestCase closes it before the connection is removed. exceptionLookupWithoutTables opens
 * its own connection with no tables.
 */
#include "scheduleexceptions.h"
#include "schedulerule.h"
#include "wallclock.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

// Rules read from rows of Scheduler, and the exception dates of schedule groups in the database.
class TestScheduleRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fixedTimeRule();
    void sunRelativeRule();
    void unreadableValues_data();
    void unreadableValues();
    void exceptionDates_data();
    void exceptionDates();
    void exceptionLookupWithoutTables();

private:
    QSqlDatabase m_db;
};

namespace {

// Builds a row without a database: each pair becomes a field whose type is taken from the value's
// metatype, and the fields are kept in the order given.
QSqlRecord record(const QList<QPair<QString, QVariant>> &columns)
{
    QSqlRecord r;
    for (const auto &[name, value] : columns) {
        QSqlField field(name, value.metaType());
        field.setValue(value);
        r.append(field);
    }
    return r;
}

// A null QVariant typed as QString, as a NULL text column arrives from SQLite. For optional
// columns it must read as absent (no value, or an id of 0). For StartDate it must make the read
// fail.
const QVariant null = QVariant(QMetaType::fromType<QString>());

} // namespace

void TestScheduleRecord::initTestCase()
{
    // The name "groups" keeps this connection apart from the default connection and from "empty".
    // With ":memory:", the tables live only while this connection stays open.
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("groups"));
    m_db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(m_db.open());
    // Only the columns the lookup reads; the real schema comes from the schema code.
    QSqlQuery q(m_db);
    QVERIFY(q.exec("CREATE TABLE ScheduleGroups (ScheduleGroup_ID INTEGER PRIMARY KEY, ScheduleGroup TEXT)"));
    QVERIFY(q.exec("CREATE TABLE ScheduleGroupDates (ScheduleGroupDates_ID INTEGER PRIMARY KEY,"
                   " ScheduleGroup_ID INTEGER, ScheduleGroupDate TEXT)"));
    QVERIFY(q.exec("INSERT INTO ScheduleGroups VALUES (1, 'Public Holidays'), (2, 'Shutdown')"));
    // Group 1 has one date stored with a time part and one stored as a bare date. Group 2 has the
    // 27th. Row 4 points at group 9, which has no row in ScheduleGroups, and exceptionDates
    // expects such dates not to count.
    QVERIFY(
        q.exec("INSERT INTO ScheduleGroupDates VALUES (1, 1, '2024-12-25T00:00:00'), (2, 1, '2024-12-26'),"
               " (3, 2, '2024-12-27'), (4, 9, '2024-12-25')"));
}

void TestScheduleRecord::cleanupTestCase()
{
    // m_db is closed and reset to an empty handle before removeDatabase. Qt warns that a
    // connection is still in use while any QSqlDatabase copy of it is alive.
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("groups"));
}

void TestScheduleRecord::fixedTimeRule()
{
    // Column names as the save writes them (their case differs from the table's); a row as it
    // comes from SQLite with Yes/No as 0/1.
    QString error;
    // Besides the name case, the interval arrives as the text "3" and must read as the integer 3,
    // and the Y2 text must come through as an engaged optional.
    const auto rule = ScheduleRule::fromRecord(record({{"Scheduler_ID", 12},
                                                       {"macro_ID", 3},
                                                       {"startdate", "2024-03-05T07:30:00"},
                                                       {"starttime", "07:30"},
                                                       {"hours", "00:00"},
                                                       {"before", 0},
                                                       {"Sunset", 0},
                                                       {"recurringdaily", 1},
                                                       {"d1_everyxdays", "3"},
                                                       {"M2_TheWhatDay", null},
                                                       {"Y2_TheFirstSecondThirdFourthLast", "Last"},
                                                       {"exceptionsgroup_Id", null},
                                                       {"Disabled", 1}}),
                                               &error);
    QVERIFY2(rule, qPrintable(error));
    QCOMPARE(rule->Scheduler_ID, 12);
    QCOMPARE(rule->Macro_ID, 3);
    QCOMPARE(rule->StartDate, WallClock::of(QDate(2024, 3, 5), QTime(7, 30)));
    QCOMPARE(rule->StartTime, QTime(7, 30));
    QVERIFY(!rule->isSunRelative());
    QVERIFY(rule->isOfKind(ScheduleKind::EveryXDays));
    QCOMPARE(rule->D1_EveryXDays, 3);
    QVERIFY(!rule->M2_TheWhatDay.has_value());
    QCOMPARE(rule->Y2_TheFirstSecondThirdFourthLast, std::optional<QString>("Last"));
    // A null exceptions group reads as 0, not as an error.
    QCOMPARE(rule->ExceptionsGroup_ID, 0);
    QVERIFY(rule->Disabled);
    QVERIFY(!rule->W_Mon); // a column missing from the record keeps its default
}

void TestScheduleRecord::sunRelativeRule()
{
    // No error pointer is passed. The test expects this row, with a null StartTime and an Hours
    // offset of 01:15, to read as sun-relative. A Sunset of -1 must count as true, and with all
    // four Recurring flags at 0 the kind is SpecificDate.
    const auto rule = ScheduleRule::fromRecord(record({{"Scheduler_ID", 4},
                                                       {"StartDate", "2024-03-05T13:12:00"},
                                                       {"StartTime", null},
                                                       {"Hours", "01:15"},
                                                       {"Before", 0},
                                                       {"Sunset", -1},
                                                       {"RecurringDaily", 0},
                                                       {"RecurringWeekly", 0},
                                                       {"RecurringMonthly", 0},
                                                       {"RecurringYearly", 0},
                                                       {"ExceptionsGroup_ID", 2}}));
    QVERIFY(rule);
    QVERIFY(rule->isSunRelative());
    QCOMPARE(rule->Hours, QTime(1, 15));
    QVERIFY(rule->Sunset);
    QVERIFY(rule->isOfKind(ScheduleKind::SpecificDate));
    QCOMPARE(rule->ExceptionsGroup_ID, 2);
}

void TestScheduleRecord::unreadableValues_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("no start date") << "StartDate" << null;
    QTest::newRow("start date not a date") << "StartDate" << QVariant("soon");
    QTest::newRow("interval not a number") << "D1_EveryXDays" << QVariant("three");
    QTest::newRow("start time not a time") << "StartTime" << QVariant("25:99");
    QTest::newRow("offset not a time") << "Hours" << QVariant("an hour");
}

void TestScheduleRecord::unreadableValues()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    // Each row starts from a valid StartDate, so only the column under test can fail. When that
    // column is StartDate itself, the valid one is dropped so the bad value is the only StartDate.
    QList<QPair<QString, QVariant>> columns = {{"StartDate", "2024-03-05T07:30:00"}};
    if (column == QLatin1String("StartDate"))
        columns.clear();
    columns.append({column, value});
    QString error;
    QVERIFY(!ScheduleRule::fromRecord(record(columns), &error));
    QVERIFY2(error.contains(column), qPrintable(error));
}

void TestScheduleRecord::exceptionDates_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QDateTime>("day");
    QTest::addColumn<bool>("listed");
    // At 18:30 on the 25th, this time matches the row stored as midnight of that day, so only the
    // date part may count.
    const QDateTime christmasEvening(QDate(2024, 12, 25), QTime(18, 30));
    QTest::newRow("no group") << 0 << christmasEvening << false;
    QTest::newRow("listed, time of day ignored") << 1 << christmasEvening << true;
    QTest::newRow("stored without a time") << 1 << QDateTime(QDate(2024, 12, 26), QTime(0, 0)) << true;
    QTest::newRow("not listed") << 1 << QDateTime(QDate(2024, 12, 27), QTime(0, 0)) << false;
    QTest::newRow("listed in another group") << 2 << QDateTime(QDate(2024, 12, 27), QTime(9, 0)) << true;
    // Group 9 has dates in ScheduleGroupDates but no row in ScheduleGroups, and those dates must
    // not be found.
    QTest::newRow("dates of a group that does not exist") << 9 << christmasEvening << false;
}

void TestScheduleRecord::exceptionDates()
{
    QFETCH(int, group);
    QFETCH(QDateTime, day);
    QFETCH(bool, listed);
    // The direct check and the lookup functor must agree on every row. The functor takes only the
    // QDate, and group 0 gives false rather than an empty result.
    QCOMPARE(ScheduleExceptions::CheckIsThisDateAnException(m_db, group, day), std::optional<bool>(listed));
    QCOMPARE(ScheduleExceptions::lookup(m_db)(group, day.date()), std::optional<bool>(listed));
}

void TestScheduleRecord::exceptionLookupWithoutTables()
{
    // A second connection whose database has no tables at all.
    QSqlDatabase empty = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("empty"));
    empty.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(empty.open());
    // With the tables missing, the check must return an empty optional, which is distinct from
    // false (not listed).
    QCOMPARE(
        ScheduleExceptions::CheckIsThisDateAnException(empty, 1, QDateTime(QDate(2024, 12, 25), QTime(0, 0))),
        std::optional<bool>());
    // The same order as cleanupTestCase: close, drop the handle, then remove the connection.
    empty.close();
    empty = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("empty"));
}

QTEST_GUILESS_MAIN(TestScheduleRecord)
#include "tst_schedulerecord.moc"
