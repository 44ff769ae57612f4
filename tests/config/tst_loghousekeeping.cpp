/*
 * Qt Test cases for LogHousekeeping, which trims the monitor log's EventLog table and the sensor
 * log file to the maxima in ClientSettings, and for the LoggingPage buttons that empty those logs
 * after asking Yes or No. init opens a fresh OpenConfigSite for each test. cleanup closes the
 * monitor log database before the site is dropped. Helper functions fill EventLog with numbered
 * rows and build the sensor log file with numbered rows, so a MIN query afterwards shows which
 * rows survived.
 */
#include "clientsettings.h"
#include "loggingpage.h"
#include "loghousekeeping.h"
#include "messageboxrecorder.h"
#include "monitorlogdatabase.h"
#include "openconfigsite.h"
#include "sqlitedatabase.h"
#include "sqltest.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// The two logs beside the configuration: kept to their maximum size, and emptied on request.
class TestLogHousekeeping : public QObject
{
    Q_OBJECT

    std::unique_ptr<OpenConfigSite> m_site;

    // Each row's Comments holds its number as text, so MIN(Comments + 0) later gives the oldest
    // row left. All the inserts share one transaction and are committed together.
    static void fillMonitorLog(int rows)
    {
        QString error;
        QVERIFY2(MonitorLogDatabase::open(&error), qPrintable(error));
        QSqlDatabase db = MonitorLogDatabase::db();
        db.transaction();
        for (int i = 1; i <= rows; ++i)
            SqlTest::exec(db, QStringLiteral("INSERT INTO EventLog (Origin, Comments) VALUES ('Test', ?)"),
                          {QString::number(i)});
        db.commit();
    }
    static qint64 monitorRows()
    {
        return SqlTest::number(MonitorLogDatabase::db(), QStringLiteral("SELECT COUNT(*) FROM EventLog"));
    }

    static void makeSensorLog(int rows)
    {
        // Mode::Create makes the file at the path that housekeeping reads. LuxLevel runs from 1 to
        // rows, so its minimum after a trim tells which rows were kept.
        SqliteDatabase file(LogHousekeeping::sensorLogPath(), SqliteDatabase::Mode::Create);
        SqlTest::exec(file.db(), QStringLiteral("CREATE TABLE TBLSensorLog (Sensorlog_ID INTEGER PRIMARY KEY "
                                                "AUTOINCREMENT, SensorBoxnumber INTEGER, LuxLevel REAL)"));
        SqlTest::exec(file.db(), QStringLiteral("CREATE TABLE TBLSensorChanged (SensorBoxNumber INTEGER)"));
        for (int i = 1; i <= rows; ++i)
            SqlTest::exec(
                file.db(),
                QStringLiteral("INSERT INTO TBLSensorLog (SensorBoxnumber, LuxLevel) VALUES (1, ?)"), {i});
        // A single TBLSensorChanged row lets the reset test show that this table is emptied as
        // well.
        SqlTest::exec(file.db(), QStringLiteral("INSERT INTO TBLSensorChanged (SensorBoxNumber) VALUES (1)"));
    }

private slots:
    void init()
    {
        m_site = std::make_unique<OpenConfigSite>();
        QVERIFY2(m_site->isOpen(), qPrintable(m_site->openError()));
    }
    void cleanup()
    {
        // The monitor log database is closed before the site is released.
        MonitorLogDatabase::close();
        m_site.reset();
    }

    // The oldest rows beyond the maximum go, in batches; the newest stay.
    void trimsToTheMaximum()
    {
        // There are 1200 rows more than one batch. Keeping 1000 of BatchRows + 1200 removes the
        // oldest BatchRows + 200, so the oldest row left is BatchRows + 201, which the check below
        // expects to be 5201.
        fillMonitorLog(LogHousekeeping::BatchRows + 1200);
        makeSensorLog(30);
        ClientSettings settings;
        // The maxima are held as strings in the settings.
        settings.maxMonitorLogRecords = QStringLiteral("1000");
        settings.maxSensorLogRecords = QStringLiteral("10");
        LogHousekeeping housekeeping(settings);
        QSignalSpy failed(&housekeeping, &LogHousekeeping::failed);
        housekeeping.trimLogs();
        QCOMPARE(failed.size(), 0);
        QCOMPARE(monitorRows(), 1000);
        QCOMPARE(
            SqlTest::value(MonitorLogDatabase::db(), QStringLiteral("SELECT MIN(Comments + 0) FROM EventLog"))
                .toInt(),
            5201);
        SqliteDatabase sensor(LogHousekeeping::sensorLogPath(), SqliteDatabase::Mode::ReadOnly);
        QCOMPARE(SqlTest::number(sensor.db(), QStringLiteral("SELECT COUNT(*) FROM TBLSensorLog")), 10);
        // The sensor log has 30 rows and a maximum of 10, so rows 21 to 30 remain and the lowest
        // LuxLevel is 21.
        QCOMPARE(SqlTest::number(sensor.db(), QStringLiteral("SELECT MIN(LuxLevel) FROM TBLSensorLog")), 21);
    }

    void noMaximumKeepsEverything_data()
    {
        QTest::addColumn<QString>("maximum");
        // Both "" and "0" give 0 through toLongLong. That value and a maximum above the 50 rows
        // must each delete nothing.
        QTest::newRow("empty") << "";
        QTest::newRow("zero") << "0";
        QTest::newRow("above the rows") << "500";
    }

    void noMaximumKeepsEverything()
    {
        QFETCH(QString, maximum);
        fillMonitorLog(50);
        QString error;
        // trimTable returns the number of rows it deleted and reports any failure through the
        // error string.
        QCOMPARE(LogHousekeeping::trimTable(LogHousekeeping::monitorLogPath(), QStringLiteral("EventLog"),
                                            maximum.toLongLong(), &error),
                 0);
        QCOMPARE(monitorRows(), 50);
        // No sensor log at all is nothing to trim.
        QCOMPARE(LogHousekeeping::trimTable(LogHousekeeping::sensorLogPath(), QStringLiteral("TBLSensorLog"),
                                            5, &error),
                 0);
        // Trimming a log file that does not exist returns 0 and does not create the file.
        QVERIFY(!QFile::exists(LogHousekeeping::sensorLogPath()));
    }

    void heldLogIsLeftForTheNextTrim()
    {
        fillMonitorLog(50);
        // A second connection takes the write lock with BEGIN IMMEDIATE, so the trim cannot write
        // while the lock is held.
        SqliteDatabase holder(LogHousekeeping::monitorLogPath(), SqliteDatabase::Mode::ReadWrite);
        QVERIFY(holder.isOpen());
        SqlTest::exec(holder.db(), QStringLiteral("BEGIN IMMEDIATE"));
        QElapsedTimer waited;
        waited.start();
        QString error;
        // While the lock is held, trimTable must give up within two seconds, delete nothing and
        // report no error.
        QCOMPARE(LogHousekeeping::trimTable(LogHousekeeping::monitorLogPath(), QStringLiteral("EventLog"), 10,
                                            &error),
                 0);
        QVERIFY2(waited.elapsed() < 2000, qPrintable(QString::number(waited.elapsed())));
        QVERIFY(error.isEmpty());
        SqlTest::exec(holder.db(), QStringLiteral("COMMIT"));
        // After COMMIT releases the lock, the same call trims 50 rows down to 10 and reports 40
        // deleted.
        QCOMPARE(LogHousekeeping::trimTable(LogHousekeeping::monitorLogPath(), QStringLiteral("EventLog"), 10,
                                            &error),
                 40);
    }

    void resets()
    {
        fillMonitorLog(20);
        makeSensorLog(5);
        ClientSettings settings;
        LoggingPage page(settings);
        page.load();
        auto *resetMonitor = page.findChild<QPushButton *>(QStringLiteral("ResetMonitorLogButton"));
        {
            // This recorder answers No. It goes out of scope at the closing brace, so the later
            // Yes recorder alone answers the next boxes.
            MessageBoxRecorder no(QMessageBox::No);
            resetMonitor->click();
            QCOMPARE(no.shown().size(), 1);
            // The confirmation's default button is No, so pressing Enter by accident keeps the
            // log.
            QCOMPARE(no.shown().first().defaultButton, QMessageBox::No);
            QVERIFY(
                no.texts().first().endsWith(QStringLiteral("\r\rAre you sure you want to delete the log?")));
        }
        QCOMPARE(monitorRows(), 20);
        MessageBoxRecorder yes(QMessageBox::Yes);
        resetMonitor->click();
        QCOMPARE(monitorRows(), 0);
        QCOMPARE(yes.texts().last(), QStringLiteral("All records Deleted in Monitor Log file.."));
        // After a Yes, the confirmation of the deletion is shown with the Critical icon.
        QCOMPARE(yes.shown().last().icon, QMessageBox::Critical);

        // The Yes recorder is still alive, so the sensor reset is confirmed as well. The reset
        // empties both sensor tables.
        page.findChild<QPushButton *>(QStringLiteral("ResetSensorLogButton"))->click();
        QCOMPARE(yes.texts().last(), QStringLiteral("All records Deleted in Sensor Log file.."));
        SqliteDatabase sensor(LogHousekeeping::sensorLogPath(), SqliteDatabase::Mode::ReadOnly);
        QCOMPARE(SqlTest::number(sensor.db(), QStringLiteral("SELECT COUNT(*) FROM TBLSensorLog")), 0);
        QCOMPARE(SqlTest::number(sensor.db(), QStringLiteral("SELECT COUNT(*) FROM TBLSensorChanged")), 0);
    }

    void resetOfAMissingLogSaysSo()
    {
        ClientSettings settings;
        LoggingPage page(settings);
        page.load();
        QSignalSpy failed(&page, &LoggingPage::failed);
        MessageBoxRecorder yes(QMessageBox::Yes);
        // No sensor log was created in this test, so the reset emits failed once and its message
        // says the file could not be found.
        page.findChild<QPushButton *>(QStringLiteral("ResetSensorLogButton"))->click();
        QCOMPARE(failed.size(), 1);
        QVERIFY(yes.texts().last().contains(QStringLiteral("could not be found")));
    }
};

QTEST_MAIN(TestLogHousekeeping)
#include "tst_loghousekeeping.moc"
