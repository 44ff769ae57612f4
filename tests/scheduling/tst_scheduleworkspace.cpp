/*
 * Exercises ScheduleWorkspace against a fresh database that ConfigDatabase::createBlank makes in a
 * temporary directory for each test, seeded with two macros. The rule test stores one odd value in
 * an otherwise good weekly rule. It then requires readRules to give exactly what
 * ScheduleRule::fromRecord gives for the same row, compared field by field through fieldsOf, or to
 * report the row as unreadable with the same reason. The workspace test seeds rows, calls replace,
 * and reads the table back in rowid order. It uses SQLite's total_changes() to tell whether
 * replace wrote anything at all.
 */
#include "configdatabase.h"
#include "scheduleworkspace.h"
#include "sqlitedatabase.h"
#include "wallclock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The schedule engine's tables as the daily load reads and writes them: the rules read straight
// from the database as a record of the same row reads, and the occurrence workspace left as
// emptying it and appending the occurrences leaves it.
class TestScheduleWorkspace : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rulesReadAsTheirRecordReads_data();
    void rulesReadAsTheirRecordReads();
    void workspaceHoldsTheOccurrencesInOrder_data();
    void workspaceHoldsTheOccurrencesInOrder();

private:
    void exec(const QString &sql);
    QStringList workspaceRows();
    int totalChanges();

    // Reset after m_db in cleanup, so the temporary directory goes last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SqliteDatabase> m_db;
};

namespace {

// Every field of a rule as text, for a comparison that names the field that differs.
QStringList fieldsOf(const ScheduleRule &r)
{
    // A missing value prints as bare null and a present one in quotes, so an empty text and a
    // missing one show differently.
    const auto opt = [](const std::optional<QString> &t) {
        return t ? u'"' + *t + u'"' : QStringLiteral("null");
    };
    // The list order is fixed, so a failing QCOMPARE points at the index of the field that
    // differs.
    return {
        QString::number(r.Scheduler_ID), QString::number(r.Macro_ID),
        r.TheDateThisScheduleWasAdded.toString(Qt::ISODateWithMs), r.StartDate.toString(Qt::ISODateWithMs),
        r.StartTime.toString(Qt::ISODateWithMs), r.Hours.toString(Qt::ISODateWithMs),
        QString::number(r.Before), QString::number(r.Sunset), QString::number(r.RecurringDaily),
        QString::number(r.D1_EveryXDays), QString::number(r.D2_EveryWeekDay),
        QString::number(r.D3_EveryWeekEndDay), QString::number(r.RecurringWeekly),
        QString::number(r.W_EveryXWeeks), QString::number(r.W_Mon), QString::number(r.W_Tues),
        QString::number(r.W_Wed), QString::number(r.W_Thurs), QString::number(r.W_Fri),
        QString::number(r.W_Sat), QString::number(r.W_Sun), QString::number(r.RecurringMonthly),
        QString::number(r.M1_EveryWhatDay), QString::number(r.M1_OfEveryXMonths), opt(r.M2_TheWhatDay),
        r.M2_OfEveryWhatDay, QString::number(r.M2_OfEveryXMonths), QString::number(r.RecurringYearly),
        QString::number(r.Y1_EveryWhatDay), r.Y1_OfEveryNameofMonth, opt(r.Y2_TheFirstSecondThirdFourthLast),
        r.Y2_DayofWeek, r.Y2_OfEveryNameofMonth, QString::number(r.GroupDate), QString::number(r.Group_ID),
        QString::number(r.ExceptionsGroup_ID), QString::number(r.Disabled),
        // Whether a text is null or empty matters to nobody but is kept as it was.
        QString::number(r.M2_OfEveryWhatDay.isNull()), QString::number(r.Y2_DayofWeek.isNull())};
}

// Builds an occurrence for the given rule on the given day of October 2024; seconds default to 0.
ScheduleOccurrence occurrence(int rule, int day, int hour, int minute, int second = 0)
{
    return {rule, WallClock::of(QDate(2024, 10, day), QTime(hour, minute, second))};
}

} // namespace

void TestScheduleWorkspace::init()
{
    // A new directory and database for every test function, so no rows carry over from the last
    // one.
    m_dir = std::make_unique<QTemporaryDir>();
    const QString path = m_dir->filePath(QStringLiteral("vantorel.db"));
    QString error;
    QVERIFY2(ConfigDatabase::createBlank(path, &error), qPrintable(error));
    m_db = std::make_unique<SqliteDatabase>(path, SqliteDatabase::Mode::ReadWrite);
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
    // Fixed ids 1 and 2; the rule inserted by the rule test uses Macro_ID 2, so its macro is
    // Lights Off.
    exec(QStringLiteral("INSERT INTO Macros (Macro_ID, Macro) VALUES (1, 'Lights On'), (2, 'Lights Off')"));
}

void TestScheduleWorkspace::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

void TestScheduleWorkspace::exec(const QString &sql)
{
    QSqlQuery q(m_db->db());
    // The failing SQL text is appended to the error, since many statements here are built by
    // arg().
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + u' ' + sql));
}

// Rows in rowid order, which is insertion order here, each as id, StartDateTime and Macro joined
// by spaces, with a NULL Macro printed as null.
QStringList TestScheduleWorkspace::workspaceRows()
{
    QStringList rows;
    QSqlQuery q(m_db->db());
    q.exec(QStringLiteral("SELECT Scheduler_ID, StartDateTime, ifnull(Macro, 'null') FROM ScheduleWorkspace"
                          " ORDER BY rowid"));
    while (q.next())
        rows << q.value(0).toString() + u' ' + q.value(1).toString() + u' ' + q.value(2).toString();
    return rows;
}

// SQLite's count of rows inserted, updated or deleted on this connection since it opened; if it is
// unchanged across a call, that call wrote nothing.
int TestScheduleWorkspace::totalChanges()
{
    QSqlQuery q(m_db->db());
    q.exec(QStringLiteral("SELECT total_changes()"));
    q.next();
    return q.value(0).toInt();
}

// The rows cover numbers stored as text, reals, values over 32 bits and NULL, yes/no flags in
// several spellings, and start dates and times in several formats. Whether each is readable is not
// fixed here: the test defers to fromRecord.
void TestScheduleWorkspace::rulesReadAsTheirRecordReads_data()
{
    // A column of a good weekly rule and the SQL text of a value stored in it.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::newRow("number as text") << "W_EveryXweeks"
                                    << "' 2 '";
    QTest::newRow("number as a real") << "W_EveryXweeks"
                                      << "2.0";
    QTest::newRow("number as text that is none") << "W_EveryXweeks"
                                                 << "'two'";
    QTest::newRow("number too large") << "W_EveryXweeks"
                                      << "4294967296";
    QTest::newRow("number null") << "W_EveryXweeks"
                                 << "NULL";
    QTest::newRow("yes as -1") << "W_Mon"
                               << "-1";
    QTest::newRow("yes as text") << "W_Mon"
                                 << "'Yes'";
    QTest::newRow("true as text") << "W_Mon"
                                  << "' true'";
    QTest::newRow("no as text") << "W_Mon"
                                << "'0'";
    QTest::newRow("yes/no null") << "W_Mon"
                                 << "NULL";
    QTest::newRow("start date alone") << "StartDate"
                                      << "'2024-03-05'";
    QTest::newRow("start date with a blank") << "StartDate"
                                             << "'2024-03-05 07:30'";
    QTest::newRow("start date with seconds") << "StartDate"
                                             << "'2024-03-05T07:30:45'";
    QTest::newRow("start date among blanks") << "StartDate"
                                             << "' 2024-03-05T07:30:00 '";
    QTest::newRow("start date with a zone") << "StartDate"
                                            << "'2024-03-05T07:30:00Z'";
    QTest::newRow("start date with wide digits") << "StartDate"
                                                 << "'２０24-03-05'";
    QTest::newRow("start date that is none") << "StartDate"
                                             << "'soon'";
    QTest::newRow("start date null") << "StartDate"
                                     << "NULL";
    QTest::newRow("start time, one-digit hour") << "StartTime"
                                                << "'7:05'";
    QTest::newRow("start time with seconds") << "StartTime"
                                             << "'07:05:09'";
    QTest::newRow("start time as a date and time") << "StartTime"
                                                   << "'2024-01-01T07:05:00'";
    QTest::newRow("start time empty: sun-relative") << "StartTime"
                                                    << "''";
    QTest::newRow("start time that is none") << "StartTime"
                                             << "'25:99'";
    QTest::newRow("offset null") << "Hours"
                                 << "NULL";
    QTest::newRow("weekly kind's text empty") << "M2_TheWhatDay"
                                              << "''";
    QTest::newRow("month name") << "Y1_OfEveryNameofMonth"
                                << "'March'";
    QTest::newRow("date added") << "TheDateThisScheduleWasAdded"
                                << "'2024-02-01T10:11:12'";
    QTest::newRow("date added that is none") << "TheDateThisScheduleWasAdded"
                                             << "'yesterday'";
}

void TestScheduleWorkspace::rulesReadAsTheirRecordReads()
{
    QFETCH(QString, column);
    QFETCH(QString, stored);
    // A good weekly rule, ID 7 on macro 2, that each row then changes in one column.
    exec(QStringLiteral(
        "INSERT INTO Scheduler (Scheduler_ID, Macro_ID, StartDate, StartTime, Hours, "
        "RecurringWeekly, W_EveryXweeks, W_Thurs) VALUES (7, 2, '2024-03-05T07:30:00', '07:30', "
        "'00:00', 1, 1, 1)"));
    // The stored value is spliced in as raw SQL, so text rows carry their own quotes and NULL
    // stays a keyword.
    exec(QStringLiteral("UPDATE Scheduler SET %1 = %2 WHERE Scheduler_ID = 7").arg(column, stored));

    QSqlQuery q(m_db->db());
    QVERIFY(q.exec(QStringLiteral("SELECT * FROM Scheduler")) && q.next());
    QString recordError;
    // Reading the same row through fromRecord gives the reference result, and its reason text when
    // it fails.
    const std::optional<ScheduleRule> expected = ScheduleRule::fromRecord(q.record(), &recordError);
    // Ends this statement before the workspace runs its own read of the table.
    q.finish();

    QString error;
    const auto read = ScheduleWorkspace(m_db->db()).readRules(&error);
    QVERIFY2(read, qPrintable(error));
    // An unreadable row must not become a rule: it is listed by ID with the reason fromRecord
    // gave.
    if (!expected) {
        QVERIFY(read->rules.isEmpty());
        QCOMPARE(read->unreadable.size(), 1);
        QCOMPARE(read->unreadable.at(0).Scheduler_ID, 7);
        QCOMPARE(read->unreadable.at(0).reason, recordError);
        return;
    }
    QCOMPARE(read->rules.size(), 1);
    QCOMPARE(fieldsOf(read->rules.at(0)), fieldsOf(*expected));
    // The read also carries the macro name for the rule, here the one for Macro_ID 2.
    QCOMPARE(read->macros, (QList<std::optional<QString>>{QStringLiteral("Lights Off")}));
}

void TestScheduleWorkspace::workspaceHoldsTheOccurrencesInOrder_data()
{
    // The rows there before (rule, StartDateTime, Macro), the occurrences written, and whether the
    // table is left untouched.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QList<ScheduleOccurrence>>("occurrences");
    QTest::addColumn<bool>("untouched");
    // The first two occurrences share the 07:00 minute, one at 45 s, and are listed rule 3 before
    // rule 1, so order is kept as given, not sorted by ID.
    const QList<ScheduleOccurrence> day{occurrence(3, 2, 7, 0), occurrence(1, 2, 7, 0, 45),
                                        occurrence(2, 9, 18, 5)};
    const QStringList dayRows{"3|2024-10-02T07:00:00|null", "1|2024-10-02T07:00:00|null",
                              "2|2024-10-09T18:05:00|null"};
    // Only the row that matches the written rows exactly and in order expects untouched; nothing
    // to write still counts as a change, since the existing rows must be removed.
    QTest::newRow("empty") << QStringList() << day << false;
    QTest::newRow("the same rows") << dayRows << day << true;
    QTest::newRow("nothing to write") << dayRows << QList<ScheduleOccurrence>() << false;
    QTest::newRow("the rows of another day")
        << QStringList{"3|2024-10-01T07:00:00|null", "1|2024-10-01T07:00:00|null",
                       "2|2024-10-09T18:05:00|null"}
        << day << false;
    QTest::newRow("fewer rows") << dayRows.mid(0, 2) << day << false;
    QTest::newRow("more rows") << (dayRows + QStringList{"4|2024-10-03T01:00:00|null"}) << day << false;
    QTest::newRow("the same rows in another order")
        << QStringList{dayRows.at(1), dayRows.at(0), dayRows.at(2)} << day << false;
    QTest::newRow("a row naming a macro")
        << QStringList{dayRows.at(0), "1|2024-10-02T07:00:00|Lights On", dayRows.at(2)} << day << false;
    QTest::newRow("a minute stored with seconds")
        << QStringList{"3|2024-10-02T07:00:45|null", dayRows.at(1), dayRows.at(2)} << day << false;
}

void TestScheduleWorkspace::workspaceHoldsTheOccurrencesInOrder()
{
    QFETCH(QStringList, before);
    QFETCH(QList<ScheduleOccurrence>, occurrences);
    QFETCH(bool, untouched);
    // Rows written one by one and some deleted again: their numbers do not start at 1.
    exec(QStringLiteral("INSERT INTO ScheduleWorkspace (Scheduler_ID) VALUES (99)"));
    for (const QString &row : std::as_const(before)) {
        const QStringList v = row.split(u'|');
        exec(QStringLiteral(
                 "INSERT INTO ScheduleWorkspace (Scheduler_ID, StartDateTime, Macro) VALUES (%1, '%2', %3)")
                 .arg(v.at(0), v.at(1),
                      v.at(2) == QLatin1String("null") ? QStringLiteral("NULL") : u'\'' + v.at(2) + u'\''));
    }
    exec(QStringLiteral("DELETE FROM ScheduleWorkspace WHERE Scheduler_ID = 99"));

    // Taken after seeding, so only writes made by replace count.
    const int changesBefore = totalChanges();
    QString error;
    QVERIFY2(ScheduleWorkspace(m_db->db()).replace(occurrences, &error), qPrintable(error));
    QStringList expected;
    // Expected rows keep the given order with seconds cut to the minute and Macro null, so
    // 07:00:45 is stored as 07:00:00.
    for (const ScheduleOccurrence &o : std::as_const(occurrences))
        expected << QStringLiteral("%1 %2 null")
                        .arg(o.Scheduler_ID)
                        .arg(WallClock::of(o.StartDateTime.date(),
                                           WallClock::minutesOnly(o.StartDateTime.time()))
                                 .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    QCOMPARE(workspaceRows(), expected);
    // The count stays the same only when the table already held exactly these rows in this order.
    QCOMPARE(totalChanges() == changesBefore, untouched);

    // A second rebuild to the same rows writes nothing.
    const int changesAfter = totalChanges();
    QVERIFY2(ScheduleWorkspace(m_db->db()).replace(occurrences, &error), qPrintable(error));
    QCOMPARE(workspaceRows(), expected);
    // The count must not move at all on the second call.
    QCOMPARE(totalChanges(), changesAfter);
}

QTEST_GUILESS_MAIN(TestScheduleWorkspace)
#include "tst_scheduleworkspace.moc"
