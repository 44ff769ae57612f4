/*
 * Qt Test cases that run the client's start-up in-process, through Vantorel::Form_Load or
 * ClientMain::Main, against a fresh ConfigSite made in init. A MessageBoxRecorder captures boxes
 * instead of showing them. Each start case first seeds the Config and ProjectName tables with
 * prepareSite, which opens, writes and closes the configuration database so that the window under
 * test opens it on its own. Results are read back from the splash's progressTextChanged signal,
 * the step sequence's stepStarted signal, the monitor model's rows, the VersionHistory table and
 * the recorded boxes. Cleanup closes the database and unloads the debug form before it releases
 * the recorder and the site.
 */
#include "arearightsfile.h"
#include "clientmain.h"
#include "configdatabase.h"
#include "configsite.h"
#include "debugform.h"
#include "heartbeat.h"
#include "messageboxrecorder.h"
#include "monitorhistory.h"
#include "monitorlistviewform.h"
#include "monitorlogdatabase.h"
#include "programversion.h"
#include "runningclient.h"
#include "singleinstance.h"
#include "titleform.h"
#include "vantorel.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

// The client's start-up: the order of its steps, what the splash says, what each built step
// leaves behind, and how start-up ends when it cannot go on.
class TestStartup : public QObject
{
    Q_OBJECT

    std::unique_ptr<ConfigSite> m_site;
    std::unique_ptr<MessageBoxRecorder> m_boxes;

    // Sets the site's configuration database up the way a site would have it before a start.
    static void prepareSite(int rowsToReload, const QString &projectName)
    {
        QString error;
        // Opening with upgrade comes first so that the Config and ProjectName tables exist before
        // they are rewritten; the error text becomes the failure message.
        QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
        QSqlQuery q(ConfigDatabase::db());
        // Deleting all rows and inserting one row of defaults leaves exactly one Config row, so
        // the UPDATE below, which has no WHERE clause, sets that single row.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM Config")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Config DEFAULT VALUES")));
        // LoadFromMonitorLog is the number of earlier log rows to reload; a value of 25 is what
        // makes the first splash text read "Loading...MonitorLog (25 max rec)".
        QVERIFY(q.prepare(QStringLiteral("UPDATE Config SET LoadFromMonitorLog = ?")));
        q.addBindValue(rowsToReload);
        QVERIFY(q.exec());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM ProjectName")));
        // An empty name leaves ProjectName with no rows, which gives the bare window title checked
        // in the second case.
        if (!projectName.isEmpty()) {
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO ProjectName (ProjectName) VALUES (?)")));
            q.addBindValue(projectName);
            QVERIFY(q.exec());
        }
        // Closed so that the window under test opens its own connection.
        ConfigDatabase::close();
    }

    // Each successful start adds one VersionHistory row, so the size of this list counts the
    // starts. It reads through the connection that ConfigDatabase::db() holds at the time of the
    // call.
    static QStringList versionRows()
    {
        QSqlQuery q(ConfigDatabase::db());
        q.exec(QStringLiteral("SELECT Version FROM VersionHistory"));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // The Type column of each monitor row, from top to bottom; tests search it for markers such as
    // "Start", "Warning **" or "Shutdown" and then read neighbouring rows by index.
    static QStringList origins(const MonitorListViewForm &monitor)
    {
        QStringList out;
        for (int r = 0; r < monitor.model()->rowCount(); ++r)
            out << monitor.model()->text(r, MonitorModel::TypeColumn);
        return out;
    }

private slots:
    // Every test function gets a new site and a new recorder, so no boxes or files carry over from
    // one test to the next.
    void init()
    {
        m_site = std::make_unique<ConfigSite>();
        m_boxes = std::make_unique<MessageBoxRecorder>();
    }

    void cleanup()
    {
        ConfigDatabase::close();
        DebugForm::unload();
        m_boxes.reset();
        m_site.reset();
    }

    void stepsRunInOrderWithTheirSplashTexts()
    {
        prepareSite(25, QStringLiteral("Town Hall"));
        auto *splash = new TitleForm;
        QSignalSpy texts(splash, &TitleForm::progressTextChanged);
        Vantorel window{std::unique_ptr<TitleForm>(splash)};
        // The spy is attached after construction but before Form_Load, so it sees every step that
        // the load starts.
        QSignalSpy steps(&window.startupSequence(), &StepSequence::stepStarted);

        QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
        QVERIFY(m_boxes->shown().isEmpty());

        QList<int> numbers;
        for (const QList<QVariant> &step : std::as_const(steps))
            numbers << step.at(0).toInt();
        QList<int> all;
        for (int n = 1; n <= 33; ++n)
            all << n;
        // The steps must start as exactly 1 to 33, once each and in order; a skipped, repeated or
        // swapped step changes the list.
        QCOMPARE(numbers, all);

        QStringList shown;
        for (const QList<QVariant> &text : std::as_const(texts))
            shown << text.at(0).toString();
        // Only eleven texts for 33 steps: many steps leave the splash text as it is, and these are
        // the texts of the steps that change it, in order.
        QCOMPARE(shown,
                 (QStringList{"Loading...MonitorLog (25 max rec)", "Loading...Comms", "Loading...Taskloom",
                              "Loading...Area and Preset Names", "Loading...Permissions",
                              "Loading...Button Labels", "Loading...Button Changes",
                              "Loading...Indicator Changes", "Loading...Sensor Log",
                              "Loading...Area/Preset Events", "Loading...Custom Code Events"}));

        // What the built steps leave behind.
        QCOMPARE(window.dbPath(), ConfigDatabase::path());
        // The project name from ProjectName is appended after " - ".
        QCOMPARE(window.windowTitle(), QStringLiteral("Vantorel - Town Hall"));
        // One start on a new site gives exactly one row, holding the current version text.
        QCOMPARE(versionRows(), QStringList{ProgramVersion::text()});
        QVERIFY(QDir(m_site->path(QStringLiteral("Planview Drawings"))).exists());
        QVERIFY(QDir(m_site->path(QStringLiteral("Arcache"))).exists());
        QVERIFY(DebugForm::instance());
        QVERIFY(DebugForm::instance()->lines().contains(QStringLiteral("Create \\Planview Drawings Folder")));
        // The site has no rights file, so the file is reported missing and area 5 is not blocked.
        QVERIFY(window.areaRights().RightsFileMissing());
        QVERIFY(!window.areaRights().AreaBlocked(5));
        // A site without history: no boundary above the start line; then the bus link on the
        // site's port 1, then the dispatcher's answer to the queued "startup", which this site
        // does not have.
        const QStringList lines = origins(*window.monitor());
        // The Start marker is at row 0 because a site with no earlier log has nothing reloaded
        // above it.
        const int start = int(lines.lastIndexOf(QStringLiteral("Start")));
        QCOMPARE(start, 0);
        QCOMPARE(lines.mid(start + 1), (QStringList{"System", "System"}));
        QCOMPARE(window.monitor()->model()->text(start + 1, MonitorModel::CommandColumn),
                 QStringLiteral("Initialise Comms 9600,n,8,1 COM:1"));
        QCOMPARE(window.monitor()->model()->text(start + 2, MonitorModel::CommandColumn),
                 QStringLiteral("There is no 'Startup' Macro"));
        QVERIFY(window.startedAt().isValid());
    }

    void everyStartRecordsItsVersionAndCaptionWithoutProject()
    {
        prepareSite(0, {});
        // The second start must add a row rather than replace the first, so after start n the
        // table holds n rows (1, then 2).
        for (int start = 1; start <= 2; ++start) {
            {
                Vantorel window;
                QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
                QCOMPARE(window.windowTitle(), QStringLiteral("Vantorel"));
                QCOMPARE(versionRows().size(), start);
            }
            ConfigDatabase::close(); // once the window and what holds the connection are gone
        }
    }

    void replacedDatabasesAreWarnedOf()
    {
        prepareSite(0, {});
        // The second constructor argument is a list of replacement notices; each one is expected
        // as a "Warning **" row directly after this run's Start row.
        Vantorel window({}, {QStringLiteral("vantorel.db was replaced by Backup_VantorelMon.db")});
        QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
        const MonitorModel *model = window.monitor()->model();
        const int warning = int(origins(*window.monitor()).lastIndexOf(QStringLiteral("Warning **")));
        QCOMPARE(model->text(warning - 1, MonitorModel::TypeColumn), QStringLiteral("Start"));
        QCOMPARE(model->text(warning, MonitorModel::CommandColumn),
                 QStringLiteral("vantorel.db was replaced by Backup_VantorelMon.db"));
    }

    // Switches that are none are found before the monitor log is open: their lines still go
    // into the log, after the earlier sessions' lines, with this run's.
    void settingsWarningsAreStoredWithThisRun()
    {
        prepareSite(25, {});
        {
            QString error;
            QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
            // The monitor log is turned on so that the first start writes EventLog rows, which the
            // second start can then reload.
            QVERIFY(QSqlQuery(ConfigDatabase::db()).exec(QStringLiteral("UPDATE Config SET enablemonitorlog = 1")));
            ConfigDatabase::close();
        }
        {
            Vantorel first; // some history for the second start to reload
            QCOMPARE(first.Form_Load(), Vantorel::LoadResult::Loaded);
        }
        ConfigDatabase::close();
        // Polls until the first start's rows have reached the log database, so that the second
        // start really has history to reload.
        QTRY_VERIFY(RunningClient::number(MonitorLogDatabase::path(), QStringLiteral("SELECT COUNT(*) FROM EventLog")) > 0);
        {
            QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
            // Three keys with values that are not valid switches; each should produce one "is not
            // a switch" warning, which is why 3 is expected below.
            store.setValue(QStringLiteral("Client/useWatchDog"), QStringLiteral("maybe"));
            store.setValue(QStringLiteral("Client/EnableSMS"), QStringLiteral("2"));
            store.setValue(QStringLiteral("Client/LockPlanview"), QStringLiteral("yes"));
        }
        // The guard removes the three keys even when a check fails and returns early, so later
        // tests do not start with bad switches.
        const auto cleanUp = qScopeGuard([] {
            QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
            for (const char *key : {"Client/useWatchDog", "Client/EnableSMS", "Client/LockPlanview"})
                store.remove(QString::fromLatin1(key));
        });

        Vantorel window;
        QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
        const MonitorModel *model = window.monitor()->model();
        int boundary = -1;
        QList<int> warnings;
        // boundary ends as the last row carrying BoundaryText, the line between reloaded history
        // and this run; warnings collects every row that mentions a bad switch.
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString text = model->text(r, MonitorModel::CommandColumn);
            if (text == MonitorHistory::BoundaryText)
                boundary = r;
            else if (text.contains(QStringLiteral("is not a switch")))
                warnings << r;
        }
        // A boundary above row 0 shows that reloaded history rows come before it.
        QVERIFY(boundary > 0);
        QCOMPARE(warnings.size(), 3);
        // Although the switches are read before the log opens, their warnings must fall below the
        // boundary, among this run's rows.
        QVERIFY2(warnings.first() > boundary, qPrintable(QStringLiteral("row %1, boundary %2").arg(warnings.first()).arg(boundary)));
        // Polled, because the rows need not have reached the database yet; exactly three stored
        // warnings means each bad key was logged once.
        QTRY_COMPARE(RunningClient::number(MonitorLogDatabase::path(),
                                           QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE Origin = 'Warning **' "
                                                          "AND Comments LIKE '%is not a switch%'")),
                     3);
    }

    void heartbeatReachesTheMonitor()
    {
        prepareSite(0, {});
        Vantorel window;
        QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
        QVERIFY(window.heartBeat()->isActive());
        for (int minute = 1; minute <= 10; ++minute)
            window.heartBeat()->HeartBeatTimer_Timer();
        const MonitorModel *model = window.monitor()->model();
        const int last = model->rowCount() - 1;
        QCOMPARE(model->text(last, MonitorModel::TypeColumn), QStringLiteral("HeartBeat"));
        QCOMPARE(model->text(last, MonitorModel::CommandColumn), QStringLiteral("Vantorel Lives"));
    }

    void unreadableConfigDatabaseEndsStartUp()
    {
        // The folder is made so that the garbage file can be written at the database's own path.
        QDir().mkpath(m_site->path(QStringLiteral("master")));
        QFile garbage(ConfigDatabase::path());
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' give a file that exists but cannot be opened as a database.
        garbage.write(QByteArray(4096, 'x'));
        garbage.close();

        Vantorel window;
        QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Failed);
        QCOMPARE(m_boxes->shown().size(), 1);
        QCOMPARE(m_boxes->shown().first().icon, QMessageBox::Critical);
        QVERIFY2(m_boxes->texts().first().contains(ConfigDatabase::path()),
                 qPrintable(m_boxes->texts().first()));
        // Start-up stops at step 4, where the database is needed; no later step starts, and the
        // single Critical box names the file.
        QCOMPARE(window.startupSequence().lastStep(), 4);
    }

    void areaRightsFile()
    {
        // Four areas are written; scanning areas 0 to 255 finds only 5 and 7, because 300 and -1
        // lie outside the scanned range.
        QVERIFY(ConfigSite::writeAreaRights({5, 7, 300, -1}));
        AreaRightsFile rights;
        rights.load();
        QVERIFY(!rights.RightsFileMissing());
        QList<int> blocked;
        for (int area = 0; area <= 255; ++area) {
            if (rights.AreaBlocked(area))
                blocked << area;
        }
        QCOMPARE(blocked, (QList<int>{5, 7}));
    }

    void terminationStopsStartUp()
    {
        prepareSite(0, {});
        Vantorel window;
        QSignalSpy ended(&window, &Vantorel::ended);
        // Arrives during one of the short waits between the loading steps.
        QTimer::singleShot(5, &window, [&window] { window.requestTermination(); });
        QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Stopped);
        // Closing for SystemEnding must emit ended exactly once.
        window.closeFor(ShutdownSequence::CloseReason::SystemEnding);
        QCOMPARE(ended.count(), 1);
        // The shutdown is logged; only the bus's echo of the notice may follow it (when the stop
        // came after the port had opened).
        const QStringList lines = origins(*window.monitor());
        const qsizetype shutdown = lines.lastIndexOf(QStringLiteral("Shutdown"));
        QVERIFY(shutdown >= 0);
        const MonitorModel *model = window.monitor()->model();
        // Each row after the last Shutdown row must come from Comms; on failure the message lists
        // every origin plus the command text of the offending row.
        for (qsizetype i = shutdown + 1; i < lines.size(); ++i)
            QVERIFY2(lines.at(i) == QStringLiteral("Comms"),
                     qPrintable(lines.join(QLatin1Char(',')) + QStringLiteral("; row %1: ").arg(i) +
                                model->text(int(i), MonitorModel::CommandColumn)));
    }

    // Any lock-file failure other than a live client's lock says what is wrong with the folder.
    void unusableSiteFolderIsNamed_data()
    {
        QTest::addColumn<QString>("home"); // "@" stands for the test's own site folder
        QTest::addColumn<QString>("why");
        QTest::newRow("a file where the folder should be") << "@/afile"
                                                           << "it is a file, not a folder";
        QTest::newRow("a file in the folder's path") << "@/afile/site"
                                                     << "it does not exist and could not be made";
        QTest::newRow("read-only folder") << "@/readonly"
                                          << "it is read-only for this user";
    }

    void unusableSiteFolderIsNamed()
    {
        QFETCH(QString, home);
        QFETCH(QString, why);
        // The file and the read-only folder are made in every row, so each home value below can
        // point at them.
        QFile file(m_site->path(QStringLiteral("afile")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QDir(m_site->path(QString())).mkdir(QStringLiteral("readonly"));
        QFile::setPermissions(m_site->path(QStringLiteral("readonly")), QFile::ReadOwner | QFile::ExeOwner);
        if (home.endsWith(QLatin1String("readonly")) &&
            QFileInfo(m_site->path(QStringLiteral("readonly"))).isWritable())
            QSKIP("this user may write a read-only folder (root)");
        // Both the environment variable and the expected message prefix use the cleaned site path
        // in place of "@".
        home.replace(QLatin1Char('@'), QDir::cleanPath(m_site->path(QString())));
        // The variable is saved before Main reads it and restored afterwards, so later tests see
        // the value they started with.
        const QByteArray saved = qgetenv("VANTOREL_HOME");
        qputenv("VANTOREL_HOME", home.toUtf8());
        ClientMain client;
        const int code = client.Main();
        qputenv("VANTOREL_HOME", saved);
        // Main exits with 1 and shows exactly one box, which begins with the folder it was given
        // and goes on to give the row's reason.
        QCOMPARE(code, 1);
        QCOMPARE(m_boxes->texts().size(), 1);
        const QString shown = m_boxes->texts().first();
        QVERIFY2(shown.startsWith(QStringLiteral("Vantorel cannot start on the site folder ") + home + ": "),
                 qPrintable(shown));
        QVERIFY2(shown.contains(why), qPrintable(shown));
    }

    void secondInstanceIsRefused()
    {
        // Taking the single-instance lock first makes the ClientMain below the second session.
        SingleInstance running;
        QVERIFY(running.tryAcquire());

        ClientMain second;
        // The refusal happens before any window exists or any site maintenance runs: exit code 1,
        // one Critical box, no main window, and no monitorlog.db created; the first holder keeps
        // its lock.
        QCOMPARE(second.Main(), 1);
        QCOMPARE(m_boxes->texts(),
                 QStringList{QStringLiteral(
                     "Vantorel is already running on this computer, you can not run two sessions")});
        QCOMPARE(m_boxes->shown().first().icon, QMessageBox::Critical);
        QVERIFY(!second.mainWindow());
        QVERIFY(
            !QFile::exists(m_site->path(QStringLiteral("master/monitorlog.db")))); // nothing was maintained
        QVERIFY(running.isHeld());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
