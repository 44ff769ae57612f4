#include "devicessite.h"
#include "energyreport.h"
#include "energyusageform.h"
#include "monitorlogdatabase.h"
#include "sqlitedatabase.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

// The energy-usage report over a monitor log of known level events: the rows and loads it writes
// (a hand-computed table), the whole end day, and a failed or cancelled report that leaves the
// previous one as it was; the window that runs it off the user-interface thread.
class TestEnergyReport : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevicesSite> m_site;
    std::atomic<bool> m_noCancel = false;

    bool logEvent(const QString &stamp, const QVariant &area, const QVariant &channel, const QVariant &level)
    {
        QSqlQuery query(MonitorLogDatabase::db());
        query.prepare(
            QStringLiteral("INSERT INTO EventLog (Origin, TimeDateStamp, Area, Channel, ChannelLevel) "
                           "VALUES ('Comms', ?, ?, ?, ?)"));
        query.addBindValue(stamp);
        query.addBindValue(area);
        query.addBindValue(channel);
        query.addBindValue(level);
        return query.exec();
    }
    // "ID|stamp|area|area name|channel|channel name|level|load" of every report row, by ID.
    static QStringList reportRows()
    {
        QStringList rows;
        SqliteDatabase energy(EnergyReport::sitePaths().energy, SqliteDatabase::Mode::ReadOnly);
        QSqlQuery query(energy.db());
        if (!query.exec(
                QStringLiteral("SELECT ID, DateTimeStamp, Area, AreaName, Channel, ChannelName, Level, "
                               "PowerUsage FROM EnergyUsage ORDER BY ID")))
            return {QStringLiteral("no table")};
        while (query.next()) {
            QStringList fields;
            for (int c = 0; c < 8; ++c)
                fields << query.value(c).toString();
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }
    EnergyReport::Outcome build(const QDate &from, const QDate &to)
    {
        return EnergyReport::build(EnergyReport::sitePaths(), from, to, m_noCancel);
    }

private slots:
    void init()
    {
        m_site = std::make_unique<DevicesSite>();
        QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
        QString error;
        QVERIFY2(MonitorLogDatabase::open(&error), qPrintable(error));
        // Area 3 channel 1: 4 x 58 W and 2 x 36 W; area 4 channel 1: 1 x 100 W and a fitting
        // whose type is gone; area 3 channel 2 has none.
        QVERIFY(m_site->exec(
            QStringLiteral("INSERT INTO LampFittings (LampFitting_ID, LampDescription, RatedWattage) "
                           "VALUES (1, 'T8 58', 58), (2, 'T8 36', 36), (3, 'Flood', 100)")));
        QVERIFY(m_site->exec(
            QStringLiteral("INSERT INTO LampFittingsonChannel (Area, Channel, Number, LampFitting_ID) "
                           "VALUES (3, 1, 4, 1), (3, 1, 2, 2), (4, 1, 1, 3), (4, 1, 5, 99)")));
        QVERIFY(m_site->exec(QStringLiteral("INSERT INTO AreaNames (Area, AreaName) VALUES (3, 'Hall')")));
        QVERIFY(m_site->exec(QStringLiteral("INSERT INTO AreaChannels (Area, Channel, Channelname) VALUES "
                                            "(3, 1, 'Downlights'), (3, 2, 'Wall washers')")));
        QVERIFY(logEvent(QStringLiteral("2026-03-06T23:59:59"), 3, 1, 50)); // 1: the day before
        QVERIFY(logEvent(QStringLiteral("2026-03-07T00:00:00"), 3, 1, 50)); // 2
        QVERIFY(logEvent(QStringLiteral("2026-03-07T12:00:00"), 3, 2, 80)); // 3: no fittings
        QVERIFY(logEvent(QStringLiteral("2026-03-07T12:00:01"), 3, QVariant(), QVariant())); // 4: a preset
        QVERIFY(logEvent(QStringLiteral("2026-03-08T23:59:59"), 4, 1, 25));  // 5: end of the end day
        QVERIFY(logEvent(QStringLiteral("2026-03-09T00:00:00"), 3, 1, 100)); // 6: the day after
    }
    void cleanup()
    {
        MonitorLogDatabase::close();
        m_site.reset();
    }

    void reportRowsAndLoads()
    {
        const EnergyReport::Outcome outcome = build(QDate(2026, 3, 7), QDate(2026, 3, 8));
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(outcome.rows, 3);
        // 4 x 58 x 50 / 100 + 2 x 36 x 50 / 100 = 152; 1 x 100 x 25 / 100 = 25 (the lost type: 0).
        QCOMPARE(reportRows(), (QStringList{"2|2026-03-07T00:00:00|3|Hall|1|Downlights|50|152",
                                            "3|2026-03-07T12:00:00|3|Hall|2|Wall washers|80|0",
                                            "5|2026-03-08T23:59:59|4||1||25|25"}));

        // A second period leaves only its own rows.
        QVERIFY(build(QDate(2026, 3, 9), QDate(2026, 3, 9)).ok);
        QCOMPARE(reportRows(), QStringList{"6|2026-03-09T00:00:00|3|Hall|1|Downlights|100|304"});
        QCOMPARE(build(QDate(2026, 3, 10), QDate(2026, 3, 10)).rows, 0);
        QVERIFY(reportRows().isEmpty());
    }

    // A report that fails or is cancelled keeps the previous one.
    void failureKeepsThePreviousReport()
    {
        QVERIFY(build(QDate(2026, 3, 9), QDate(2026, 3, 9)).ok);
        const QStringList previous = reportRows();

        std::atomic<bool> cancel = true;
        EnergyReport::Outcome outcome =
            EnergyReport::build(EnergyReport::sitePaths(), QDate(2026, 3, 1), QDate(2026, 3, 31), cancel);
        QVERIFY(!outcome.ok && outcome.cancelled);
        QCOMPARE(reportRows(), previous);

        EnergyReport::Paths paths = EnergyReport::sitePaths();
        paths.monitorLog = m_site->path(QStringLiteral("master/nothere.db"));
        outcome = EnergyReport::build(paths, QDate(2026, 3, 1), QDate(2026, 3, 31), m_noCancel);
        QVERIFY(!outcome.ok && !outcome.cancelled);
        QVERIFY2(outcome.error.startsWith(QStringLiteral("The monitor log could not be opened")),
                 qPrintable(outcome.error));
        QCOMPARE(reportRows(), previous);

        // A locked energy database: the report fails after the busy wait, the old rows stay.
        {
            SqliteDatabase holder(EnergyReport::sitePaths().energy, SqliteDatabase::Mode::ReadWrite, 100);
            QSqlQuery lock(holder.db());
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            paths = EnergyReport::sitePaths();
            outcome = EnergyReport::build(paths, QDate(2026, 3, 1), QDate(2026, 3, 31), m_noCancel);
            QVERIFY(!outcome.ok);
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
        }
        QCOMPARE(reportRows(), previous);
    }

    // The window: the report runs on its own thread; the message gives the row count; a failure
    // says why and the window can run the next report.
    void theWindow()
    {
        EnergyUsageForm form;
        form.show();
        QCOMPARE(form.StartDateMonthView()->selectedDate(), QDate::currentDate());
        form.StartDateMonthView()->setSelectedDate(QDate(2026, 3, 7));
        form.EndDateMonthView()->setSelectedDate(QDate(2026, 3, 8));
        QSignalSpy finished(&form, &EnergyUsageForm::reportFinished);
        form.CreateEnergyUsageButton()->click();
        QVERIFY(!form.CreateEnergyUsageButton()->isEnabled());
        QVERIFY(finished.wait(10000));
        QVERIFY(form.CreateEnergyUsageButton()->isEnabled());
        QCOMPARE(m_site->boxes().texts(),
                 QStringList{EnergyUsageForm::completionText(3, EnergyReport::sitePaths().energy)});
        // The message names the file the report wrote, by its full path and its own spelling.
        const QString energyFile = m_site->path(QStringLiteral("energyusage.db"));
        QVERIFY(QFileInfo::exists(energyFile));
        QCOMPARE(form.CreateEnergyUsageButton()->text(), QStringLiteral("Create energyusage.db"));
        QVERIFY2(m_site->boxes().texts().first().contains(QLatin1Char('\'') + energyFile + QLatin1Char('\'')),
                 qPrintable(m_site->boxes().texts().first()));
        QVERIFY(m_site->boxes().texts().first().endsWith(QStringLiteral("has produced 3 records")));

        EnergyReport::Paths paths = EnergyReport::sitePaths();
        paths.monitorLog = m_site->path(QStringLiteral("master/nothere.db"));
        form.setPaths(paths);
        QSignalSpy failed(&form, &EnergyUsageForm::failed);
        m_site->boxes().clear();
        form.CreateEnergyUsageButton()->click();
        QVERIFY(finished.wait(10000));
        QCOMPARE(failed.size(), 1);
        QVERIFY(m_site->boxes().texts().value(0).startsWith(
            QStringLiteral("The monitor log could not be opened")));
        QVERIFY(form.CreateEnergyUsageButton()->isEnabled());
        QCOMPARE(reportRows().size(), 3);
        if (const QByteArray dir = qgetenv("VANTOREL_SCREENSHOT_DIR"); !dir.isEmpty()) {
            form.progressBar()->setVisible(true);
            form.progressBar()->setRange(0, 100);
            form.progressBar()->setValue(40);
            form.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/energyusage.png"));
        }
    }

    // A second report replaces the first one's completion message instead of stacking on it.
    void oneCompletionMessage()
    {
        EnergyUsageForm form;
        form.show();
        form.StartDateMonthView()->setSelectedDate(QDate(2026, 3, 7));
        form.EndDateMonthView()->setSelectedDate(QDate(2026, 3, 7));
        MessageBox::setAnswerer({}); // real boxes, which stay up until clicked
        const auto closeBoxes = qScopeGuard([] { MessageBox::closeAll(false); });
        QSignalSpy finished(&form, &EnergyUsageForm::reportFinished);
        QTest::mouseClick(form.CreateEnergyUsageButton(), Qt::LeftButton);
        QVERIFY(finished.wait(10000));
        QCOMPARE(MessageBox::open(), 1);
        form.EndDateMonthView()->setSelectedDate(QDate(2026, 3, 8));
        QTest::mouseClick(form.CreateEnergyUsageButton(), Qt::LeftButton);
        QVERIFY(finished.wait(10000));
        QCOMPARE(MessageBox::open(), 1);
        QCOMPARE(MessageBox::MessageText(), EnergyUsageForm::completionText(3, EnergyReport::sitePaths().energy));
        int shown = 0;
        for (const QMessageBox *box : form.findChildren<QMessageBox *>())
            shown += box->isVisible() ? 1 : 0;
        QCOMPARE(shown, 1);
    }
};

QTEST_MAIN(TestEnergyReport)
#include "tst_energyreport.moc"
