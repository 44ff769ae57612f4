/*
 * Tests MonitorHistory::LoadMonitorHistory, which fills a monitor form at start-up with the newest
 * rows stored in the EventLog of earlier runs. seed writes numbered rows into a fresh TempSite's
 * monitor log and closes it again. Each test then builds a form, asks for a number of rows and
 * checks the reloaded lines and the three boundary lines added after them. It also checks the
 * progress callbacks and that reloading neither stores the lines again nor changes the logging
 * state.
 */
#include "datetext.h"
#include "monitorhistory.h"
#include "monitorlistviewform.h"
#include "monitorlogdatabase.h"
#include "tempsite.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// The reload of earlier runs' lines into the monitor at start-up.
class TestMonitorHistory : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSite> m_site;

    // Stores rows with the comments "row 1" .. "row n"; then deletes the IDs in gaps.
    static void seed(int rows, const QList<int> &gaps = {})
    {
        QString error;
        QVERIFY2(MonitorLogDatabase::open(&error), qPrintable(error));
        QSqlDatabase db = MonitorLogDatabase::db();
        // One transaction holds all the inserts and gap deletions. In a fresh table, "row k" gets
        // ID k, which the gap rows rely on.
        db.transaction();
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral("INSERT INTO EventLog (Origin, Hexstring, TimeDateStamp, Comments, Area, Preset) "
                           "VALUES (?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= rows; ++i) {
            q.addBindValue(QStringLiteral("Comms"));
            q.addBindValue(QStringLiteral("1C 01 00 00 00 00 FF E4"));
            // The seconds field is i % 60, zero-padded to two digits, so every stamp is a valid
            // time on 12 December 2026.
            q.addBindValue(QStringLiteral("2026-12-12T10:00:%1").arg(i % 60, 2, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("row %1").arg(i));
            q.addBindValue(1);
            // i % 96 + 1 keeps the preset between 1 and 96.
            q.addBindValue(i % 96 + 1);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        for (int id : gaps)
            QSqlQuery(db).exec(QStringLiteral("DELETE FROM EventLog WHERE ID = %1").arg(id));
        db.commit();
        MonitorLogDatabase::close();
    }

    static int storedRows()
    {
        QString error;
        // Returns -1 when the log cannot be opened or counted, a value no real count can equal.
        if (!MonitorLogDatabase::open(&error))
            return -1;
        QSqlQuery q(MonitorLogDatabase::db());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM EventLog"));
        return q.next() ? q.value(0).toInt() : -1;
    }

    static QStringList comments(const MonitorListViewForm &form)
    {
        QStringList out;
        for (int r = 0; r < form.model()->rowCount(); ++r)
            out << form.model()->text(r, MonitorModel::CommandColumn);
        return out;
    }

    static void verifyBoundaryAtEnd(const MonitorListViewForm &form)
    {
        // The boundary is always the last three rows: all yellow, with BoundaryText in the middle
        // one and empty command text above and below it.
        const int rows = form.model()->rowCount();
        QVERIFY(rows >= 3);
        QCOMPARE(form.model()->text(rows - 2, MonitorModel::CommandColumn), MonitorHistory::BoundaryText);
        for (int r = rows - 3; r < rows; ++r)
            QCOMPARE(form.model()->colours(r).background, QColor(255, 255, 0));
        QCOMPARE(form.model()->text(rows - 3, MonitorModel::CommandColumn), QString());
        QCOMPARE(form.model()->text(rows - 1, MonitorModel::CommandColumn), QString());
    }

private slots:
    void initTestCase() { DateText::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void init() { m_site = std::make_unique<TempSite>(); }
    void cleanup()
    {
        MonitorLogDatabase::close();
        m_site.reset();
    }

    void reload_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QList<int>>("gaps");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QStringList>("reloaded");
        // Asking for 0 rows, or reloading from an empty table, adds nothing, not even the
        // boundary.
        QTest::newRow("none asked") << 5 << QList<int>{} << 0 << QStringList{};
        QTest::newRow("empty table") << 0 << QList<int>{} << 10 << QStringList{};
        QTest::newRow("more asked than stored")
            << 3 << QList<int>{} << 50 << QStringList{"row 1", "row 2", "row 3"};
        // With 6 stored and 2 asked, the two newest rows come back oldest first: "row 5", then
        // "row 6".
        QTest::newRow("the newest, oldest first") << 6 << QList<int>{} << 2 << QStringList{"row 5", "row 6"};
        // The window is the last `asked` IDs, not the last `asked` rows. Six rows, with IDs 4 and
        // 5 deleted and 3 asked, gives IDs 4 to 6, of which only 6 exists, so only "row 6" loads.
        QTest::newRow("gaps give fewer, never older") << 6 << QList<int>{4, 5} << 3 << QStringList{"row 6"};
    }

    void reload()
    {
        QFETCH(int, stored);
        QFETCH(QList<int>, gaps);
        QFETCH(int, asked);
        QFETCH(QStringList, reloaded);
        seed(stored, gaps);

        MonitorListViewForm form;
        QList<int> percents;
        QList<bool> shown;
        // The first callback records each show or hide of the progress display; the second records
        // each percentage.
        MonitorHistory::Progress progress{[&shown](bool v) { shown << v; },
                                          [&percents](int p) { percents << p; }};
        MonitorHistory::LoadMonitorHistory(form, asked, progress);

        if (reloaded.isEmpty()) {
            // No history shown, so no boundary under it (a new site, or nothing asked for).
            QCOMPARE(form.model()->rowCount(), 0);
        } else {
            QCOMPARE(comments(form).mid(0, form.model()->rowCount() - 3), reloaded);
            QCOMPARE(form.model()->rowCount(), int(reloaded.size()) + 3);
            verifyBoundaryAtEnd(form);
        }
        // The progress display is shown once and hidden once even when nothing is reloaded.
        QCOMPARE(shown, (QList<bool>{true, false}));
        for (int p : percents)
            QVERIFY(p >= 0 && p <= 100);
        if (!reloaded.isEmpty()) {
            // The stored "2026-12-12T10:00:01" is shown in the UK day/month/year form set in
            // initTestCase.
            QCOMPARE(form.model()->text(0, MonitorModel::DateTimeColumn).left(10),
                     QStringLiteral("12/12/2026"));
            QCOMPARE(form.model()->text(0, MonitorModel::RS232Column),
                     QStringLiteral("1C 01 00 00 00 00 FF E4"));
        }
    }

    void reloadedLinesAreNotStoredAgain()
    {
        seed(4);
        MonitorListViewForm form;
        // Logging is on during the reload, and it is still on afterwards. The count checks that
        // reloaded lines were not written back: 4 seeded rows plus 1 new line gives 5.
        form.setLoggingEnabled(true);
        MonitorHistory::LoadMonitorHistory(form, 10);
        QVERIFY(form.loggingEnabled());
        form.addEvent(QStringLiteral("Start"), QStringLiteral("Vantorel has started"));
        form.setLoggingEnabled(false);
        QCOMPARE(storedRows(), 5); // the four old rows and the new start line only
    }

    void reloadRunsWithLoggingOffAndLeavesItOff()
    {
        seed(2);
        MonitorListViewForm form;
        MonitorHistory::LoadMonitorHistory(form, 10);
        QVERIFY(!form.loggingEnabled());
        // Logging stays off: 2 reloaded lines plus 3 boundary lines gives 5 rows.
        QCOMPARE(form.model()->rowCount(), 5);
    }

    void capAppliesToTheReload()
    {
        // One more row than the model may hold is seeded, and far more is asked for, so everything
        // stored is appended along with the boundary.
        seed(MonitorModel::MaxLines + 1);
        MonitorListViewForm form;
        MonitorHistory::LoadMonitorHistory(form, 10000);
        const int rows = form.model()->rowCount();
        // The model trims old lines in blocks of TrimBlock, so the count ends above MaxLines -
        // TrimBlock and at most MaxLines.
        QVERIFY(rows <= MonitorModel::MaxLines && rows > MonitorModel::MaxLines - MonitorModel::TrimBlock);
        verifyBoundaryAtEnd(form);
        // The oldest reloaded lines gave way, in a block, to the three boundary lines.
        const int appended = MonitorModel::MaxLines + 1 + 3;
        // If, say, 10 lines were appended and 7 remain, the first 3 were dropped, so the top line
        // is "row 4" (10 - 7 + 1).
        QCOMPARE(form.model()->text(0, MonitorModel::CommandColumn),
                 QStringLiteral("row %1").arg(appended - rows + 1));
    }
};

QTEST_MAIN(TestMonitorHistory)
#include "tst_monitorhistory.moc"
