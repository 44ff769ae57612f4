/*
 * Checks the roll-call run, which asks each member of a named roll call for its version, three
 * tries each. The answers go to a progress grid and to a per-name SQLite result file, and silent
 * devices lead to the report e-mail and the list's macro. The run is driven by hand through
 * RollCallRun's timer slot, against the simulated bus that DevicesSite starts, or from a macro
 * line through MacroRuntime and Devices. Each test gets a fresh DevicesSite from init, and cleanup
 * drops it. The result-file naming is checked on its own through RollCallResultFile::pathFor.
 */
#include "configdatabase.h"
#include "devices.h"
#include "devicessite.h"
#include "macroemailer.h"
#include "macrofixture.h"
#include "macroruntime.h"
#include "rollcallresultfile.h"
#include "rollcallrun.h"
#include "smtpsink.h"
#include "sqlitedatabase.h"
#include "tempsite.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

// The roll-call run: devices asked for their versions on the simulated bus, three tries each,
// answers in the grid and the result file, the report e-mail with the file attached and the
// macro when devices stay silent; a roll call started by a macro line; the result file names.
class TestRollCall : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevicesSite> m_site;

    // Looks up the type's id by its Device name; an unknown name reads as 0 through toInt.
    int deviceId(const QString &device) const
    {
        return m_site->value(QStringLiteral("SELECT Device_ID FROM DeviceTypes WHERE Device = ?"), {device})
            .toInt();
    }
    // Returns false for an unknown type, because id must be positive. An empty description skips
    // the DevicesInstalled row and writes only the roll-call membership, which gives a member with
    // no installed device.
    bool install(const QString &device, int box, const QString &description, const QString &rollCall)
    {
        const int id = deviceId(device);
        return id > 0 &&
               (description.isEmpty() ||
                m_site->exec(
                    QStringLiteral("INSERT INTO DevicesInstalled (Device_ID, BoxNumber, Description) "
                                   "VALUES (?, ?, ?)"),
                    {id, box, description})) &&
               m_site->exec(QStringLiteral(
                                "INSERT INTO RollCall (RollCallName, Device_ID, Boxnumber) VALUES (?, ?, ?)"),
                            {rollCall, id, box});
    }
    // First column of a fetched row as text, or an empty string for an empty row.
    static QString textOf(const QList<QVariant> &row)
    {
        return row.isEmpty() ? QString() : row.first().toString();
    }

private slots:
    void init()
    {
        // Each test starts from a fresh site, so result files and rows never carry over between
        // tests.
        m_site = std::make_unique<DevicesSite>();
        QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
        // The Hub type and its op code '05' are added here; the grid in rollCallAgainstTheBus
        // shows box 3's device code as this 05.
        QVERIFY(m_site->exec(
            QStringLiteral("INSERT INTO DeviceTypes (Device, DeviceOpCode) VALUES ('Hub', '05')")));
    }
    void cleanup() { m_site.reset(); }

    // Each row pairs a roll-call name with the file name expected under RollCallResults:
    // separators, dots and quotes are dropped, blanks around are trimmed, and ".db" is appended.
    void cleanNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");

        QTest::newRow("plain") << "Floor 2"
                               << "Floor 2.db";
        QTest::newRow("dash and underscore") << "North-Wing_A"
                                             << "North-Wing_A.db";
        // "../../master/vantorel" loses every dot and slash, so the name cannot reach outside
        // RollCallResults.
        QTest::newRow("parent folder") << "../../master/vantorel"
                                       << "mastervantorel.db";
        QTest::newRow("absolute path") << "/etc/passwd"
                                       << "etcpasswd.db";
        // The apostrophe, the double quotes and the dot go, but the inner space stays: "Bob's
        // \"test\".db" becomes "Bobs testdb".
        QTest::newRow("quotes and dots") << "Bob's \"test\".db"
                                         << "Bobs testdb.db";
        QTest::newRow("blanks around") << "  Lobby  "
                                       << "Lobby.db";
        // Nothing is left after cleaning "../..", so the fallback name RollCall is used.
        QTest::newRow("nothing left") << "../.."
                                      << "RollCall.db";
        QTest::newRow("template name") << "rollcalltemplate"
                                       << "rollcalltemplate.db";
    }
    void cleanNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        const QString path = RollCallResultFile::pathFor(name);
        QCOMPARE(path, m_site->path(QStringLiteral("RollCallResults/") + file));
        // Only the template-named row goes on to create files.
        if (name != QLatin1String("rollcalltemplate"))
            return;
        // A roll call named like the template gets a file of its own; the template stays one.
        QString error;
        QVERIFY2(RollCallResultFile::create(name, {{QStringLiteral("Dimmer"), QStringLiteral("10"), 1, {}}},
                                            &error),
                 qPrintable(error));
        // "Other" is made afterwards with no members, so any silent count above 0 would mean the
        // Dimmer row written under the template's name carried over into it.
        QVERIFY2(RollCallResultFile::create(QStringLiteral("Other"), {}, &error), qPrintable(error));
        QCOMPARE(
            RollCallResultFile::silentCount(m_site->path(QStringLiteral("RollCallResults/Other.db")), &error),
            0);
    }

    // Three silent devices, ticked by hand: nine requests in turn, then a full round of grace
    // for the last one before the run ends.
    void silentDevicesTicks()
    {
        // Box numbers appear in hex in each request, so 11, 12 and 13 become 0B, 0C and 0D. The
        // second byte is the type's code: 10 for Dimmer and 20 for Relay Module, as the bus test's
        // grid also shows.
        QVERIFY(install(QStringLiteral("Dimmer"), 11, QStringLiteral("A"), QStringLiteral("Quiet")));
        QVERIFY(install(QStringLiteral("Dimmer"), 12, QStringLiteral("B"), QStringLiteral("Quiet")));
        QVERIFY(install(QStringLiteral("Relay Module"), 13, QStringLiteral("C"), QStringLiteral("Quiet")));
        RollCallRun run;
        run.setDatabase(m_site->db());
        QStringList sent;
        run.setSender([&sent](const QString &text) { sent << text; });
        QSignalSpy finished(&run, &RollCallRun::finished);
        run.RollCall(QStringLiteral("Quiet"));
        // The timer is stopped so that only the ticks called below advance the run.
        run.RollcallTimer().stop();
        // All three members are in the grid as soon as RollCall returns, before any request goes
        // out.
        QCOMPARE(run.rows().size(), 3);
        for (int tick = 1; tick <= 9; ++tick)
            run.RollcallTimer_Timer();
        // One request per tick: three devices times three tries gives nine.
        QCOMPARE(sent.size(), 9);
        QCOMPARE(sent.mid(0, 3),
                 (QStringList{"5C 10 0B 80 00 00 00", "5C 10 0C 80 00 00 00", "5C 20 0D 80 00 00 00"}));
        // The third round asks in the same order as the first.
        QCOMPARE(sent.mid(6, 3), sent.mid(0, 3));
        // Ticks 10 and 11 send nothing. The run waits a whole round of three ticks after box 13's
        // last request, and finishes only on the twelfth tick.
        run.RollcallTimer_Timer();
        run.RollcallTimer_Timer();
        QCOMPARE(finished.size(), 0); // the device asked last still has time
        run.RollcallTimer_Timer();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(sent.size(), 9);
        // The grid's rows are cleared when the run finishes.
        QVERIFY(run.rows().isEmpty());
        QString error;
        QCOMPARE(
            RollCallResultFile::silentCount(RollCallResultFile::pathFor(QStringLiteral("Quiet")), &error), 3);
    }

    // Against the bus: three devices answer (one of a code below 0x10), two stay silent; a
    // member without an installed device drops out. The report goes to the SMTP sink with the
    // result file, and the list's macro is queued.
    void progressWindowShowsEveryColumn()
    {
        // The version a device answers with is the last column: at the window's first size no
        // column may lie beyond the grid's right edge.
        RollCallRun run;
        // The form is built on an idle run, so the grid has its columns but no rows.
        RollCallProgressForm form(run);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTableWidget *grid = form.RollCallFlexGrid();
        // The version is the last column; its right edge must lie inside the viewport. The failure
        // message prints position, width and viewport width.
        const int last = grid->columnCount() - 1;
        QVERIFY2(grid->columnViewportPosition(last) + grid->columnWidth(last) <= grid->viewport()->width(),
                 qPrintable(QStringLiteral("%1 + %2 > %3")
                                .arg(grid->columnViewportPosition(last))
                                .arg(grid->columnWidth(last))
                                .arg(grid->viewport()->width())));
    }

    void rollCallAgainstTheBus()
    {
        // Devices below answer or stay silent according to the simulated bus that startBus starts.
        QVERIFY2(m_site->startBus(), qPrintable(m_site->error()));
        const QString name = QStringLiteral("Floor 2");
        QVERIFY(install(QStringLiteral("Dimmer"), 1, QStringLiteral("Hall dimmer"), name));
        QVERIFY(install(QStringLiteral("Dimmer"), 2, QStringLiteral("Stage dimmer"), name));
        QVERIFY(install(QStringLiteral("Hub"), 3, QStringLiteral("Hub"), name));
        QVERIFY(install(QStringLiteral("Relay Module"), 7, QStringLiteral("Relay gone"), name));
        QVERIFY(install(QStringLiteral("Dimmer"), 9, QStringLiteral("Dimmer gone"), name));
        // The Wall Panel is a member with no DevicesInstalled row, so it drops out and the grid
        // holds five rows, not six.
        QVERIFY(install(QStringLiteral("Wall Panel"), 4, QString(), name)); // not installed
        QVERIFY(
            m_site->exec(QStringLiteral("INSERT INTO RollcallActions (RollCall, emailRecipients, MacrotoRun) "
                                        "VALUES (?, ?, ?)"),
                         {name, QStringLiteral("ops@site.example"), QStringLiteral("After RollCall")}));

        // The sink is declared before the emailer and the run, so it is destroyed after them and
        // stays listening while they finish.
        struct
        {
            SmtpSink sink;
        } mail;
        QVERIFY(mail.sink.isListening());
        // The Mail group points the mailer at the local sink without TLS; sync writes the values
        // out before the emailer is made.
        QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
        store.beginGroup(QStringLiteral("Mail"));
        store.setValue(QStringLiteral("Server"), mail.sink.address());
        store.setValue(QStringLiteral("Port"), mail.sink.port());
        store.setValue(QStringLiteral("TlsMode"), QStringLiteral("none"));
        store.setValue(QStringLiteral("Sender"), QStringLiteral("vantorel@site.example"));
        store.endGroup();
        store.sync();

        MacroEmailer emailer;
        QStringList macros;
        RollCallRun run;
        run.setDatabase(m_site->db());
        // Requests go out through the bus link, and the decoder's version replies come back into
        // Response through the connection below.
        run.setSender([this](const QString &text) { m_site->link().SendCustomCode(text); });
        run.setRunMacro([&macros](const QString &macro) { macros << macro; });
        run.setMailer(
            [&emailer](const QString &label, const MailMessage &message) { emailer.send(label, message); });
        run.setMonitor(
            [this](const MonitorLine &line) { m_site->lines << line.origin + '|' + line.comments; });
        connect(&m_site->link().decoder(), &ReceiveDecoder::versionReplyHeard, &run, &RollCallRun::Response);
        RollCallProgressForm form(run);
        QSignalSpy finished(&run, &RollCallRun::finished);
        QSignalSpy sent(&emailer, &MacroEmailer::finished);

        run.RollCall(name);
        form.show();
        // The list box holds the one roll call in progress.
        QCOMPARE(form.Rollcalllistbox()->count(), 1);
        QCOMPARE(form.RollCallFlexGrid()->rowCount(), 5);
        const QString path = RollCallResultFile::pathFor(name);
        // The result file holds all five rows as soon as the run starts, before any answer
        // arrives.
        QCOMPARE(DevicesSite::valueIn(path, QStringLiteral("SELECT COUNT(*) FROM RollCallResults")).toInt(),
                 5);

        // Every row seen at the end of the run, before the window empties.
        QList<RollCallRun::Row> last;
        // The run empties its rows when it finishes, so each change that still has rows is kept to
        // read the final state.
        connect(&run, &RollCallRun::rowsChanged, this, [&] {
            if (!run.rows().isEmpty())
                last = run.rows();
        });
        // Only when a screenshot folder is set: this waits until row 2 shows its version in column
        // 5, then saves the window.
        if (const QByteArray dir = qgetenv("VANTOREL_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QTRY_VERIFY(!form.RollCallFlexGrid()->item(2, 5)->text().isEmpty());
            form.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/rollcallprogress.png"));
        }
        // The window closes itself when the run finishes.
        QVERIFY(finished.wait(30000));
        QVERIFY(!form.isVisible());
        QCOMPARE(last.size(), 5);
        QStringList grid;
        for (const RollCallRun::Row &row : last)
            grid << QStringLiteral("%1 %2 %3 %4")
                        .arg(row.deviceCode)
                        .arg(row.box)
                        .arg(row.triesLeft)
                        .arg(row.version);
        // Each device that answered on its first try has 2 tries left, and each silent one has 0
        // with an empty version. The rows keep the order of the members.
        QCOMPARE(grid, (QStringList{"10 1 2 2.5", "10 2 2 2.5", "05 3 2 1.A", "20 7 0 ", "10 9 0 "}));

        QCOMPARE(DevicesSite::valueIn(
                     path, QStringLiteral("SELECT COUNT(*) FROM RollCallResults WHERE Responded = 0"))
                     .toInt(),
                 2);
        QCOMPARE(
            DevicesSite::valueIn(path, QStringLiteral("SELECT VersionReturned FROM RollCallResults WHERE "
                                                      "BoxNumber = '3'"))
                .toString(),
            QStringLiteral("1.A"));
        QVERIFY(!DevicesSite::valueIn(
                     path, QStringLiteral("SELECT TimeStamp FROM RollCallResults WHERE BoxNumber = '3'"))
                     .toString()
                     .isEmpty());
        // A silent device's version is stored as one space, not as an empty value.
        QCOMPARE(
            DevicesSite::valueIn(path, QStringLiteral("SELECT VersionReturned FROM RollCallResults WHERE "
                                                      "BoxNumber = '9'"))
                .toString(),
            QStringLiteral(" "));
        // Two silent devices queue the list's macro exactly once.
        QCOMPARE(macros, QStringList{"After RollCall"});

        QVERIFY(sent.wait(20000));
        // The second argument of the emailer's finished signal is true when the send succeeded.
        QCOMPARE(sent.first().at(1).toBool(), true);
        QCOMPARE(mail.sink.mails().size(), 1);
        const QByteArray data = mail.sink.mails().first().data;
        QCOMPARE(mail.sink.mails().first().recipients, QList<QByteArray>{"<ops@site.example>"});
        // The subject counts the silent boxes: 2 here.
        QVERIFY(data.contains("Subject: Floor 2 had 2 boxes not respond\r\n"));
        QVERIFY(data.contains("Content-Type: multipart/mixed"));
        QVERIFY(data.contains("Content-Disposition: attachment; filename=\"Floor 2.db\""));
        // The attachment is the result file as it was written.
        const qsizetype start = data.indexOf("\r\n\r\n", data.indexOf("filename=\"Floor 2.db\"")) + 4;
        const QByteArray attachment =
            QByteArray::fromBase64(data.mid(start, data.indexOf("--", start) - start).replace("\r\n", ""));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(attachment, file.readAll());
        // The decoded bytes match the file on disk and carry the SQLite header.
        QVERIFY(attachment.startsWith("SQLite format 3"));
    }

    // Every device answers: the run ends without e-mail or macro. A reply with no run in
    // progress changes nothing.
    void allAnswer()
    {
        QVERIFY2(m_site->startBus(), qPrintable(m_site->error()));
        QVERIFY(install(QStringLiteral("Dimmer"), 1, QStringLiteral("Hall"), QStringLiteral("Good")));
        QVERIFY(m_site->exec(
            QStringLiteral("INSERT INTO RollcallActions (RollCall, MacrotoRun) VALUES ('Good', 'M')")));
        RollCallRun run;
        run.setDatabase(m_site->db());
        QStringList macros;
        run.setRunMacro([&macros](const QString &macro) { macros << macro; });
        run.setSender([this](const QString &text) { m_site->link().SendCustomCode(text); });
        connect(&m_site->link().decoder(), &ReceiveDecoder::versionReplyHeard, &run, &RollCallRun::Response);
        QSignalSpy finished(&run, &RollCallRun::finished);
        // A reply with no run in progress must not start one or add rows.
        run.Response(0x10, 1, 9, 9);
        QVERIFY(!run.isRunning());
        run.RollCall(QStringLiteral("Good"));
        // Box 1 answers, so no device is silent and the macro 'M' is not run.
        QVERIFY(finished.wait(10000));
        QVERIFY(macros.isEmpty());
        QString error;
        QCOMPARE(RollCallResultFile::silentCount(RollCallResultFile::pathFor(QStringLiteral("Good")), &error),
                 0);
        // A roll call without members: an empty result and no actions.
        run.RollCall(QStringLiteral("Nobody"));
        QVERIFY(finished.wait(5000));
        QCOMPARE(
            RollCallResultFile::silentCount(RollCallResultFile::pathFor(QStringLiteral("Nobody")), &error),
            0);
    }

    // A result file that cannot be made is a monitor line; the run goes on without it.
    void resultFailureGoesOn()
    {
        QVERIFY(install(QStringLiteral("Dimmer"), 1, QStringLiteral("Hall"), QStringLiteral("Blocked")));
        // A folder standing at the result file's path keeps the file from being created.
        QVERIFY(QDir().mkpath(m_site->path(QStringLiteral("RollCallResults/Blocked.db/inside"))));
        RollCallRun run;
        run.setDatabase(m_site->db());
        QStringList lines;
        run.setMonitor([&lines](const MonitorLine &line) { lines << line.origin + '|' + line.comments; });
        run.RollCall(QStringLiteral("Blocked"));
        // The grid still gets its row even though the file failed.
        QCOMPARE(run.rows().size(), 1);
        QCOMPARE(lines.size(), 1);
        // The failure goes to the monitor once, as an ERROR line naming the roll call.
        QVERIFY2(lines.first().startsWith(QStringLiteral("ERROR ***|RollCall Blocked: the result database")),
                 qPrintable(lines.first()));
        // An answer still fills the version in the grid: code 0x10, box 1 and version parts 1 and
        // 0 give "1.0".
        run.Response(0x10, 1, 1, 0);
        QCOMPARE(run.rows().first().version, QStringLiteral("1.0"));
    }

    // A macro's roll-call line starts the roll call and shows the progress window; the macro's
    // next line runs at once.
    void startedByMacroLine()
    {
        // The site is dropped first, because here the macro runtime's fixture is opened as the
        // configuration database.
        m_site.reset(); // the macro runtime's own database is the configuration database here
        TempSite site;
        QTemporaryDir dir;
        MacroFixture db(dir.filePath(QStringLiteral("vantorel.db")));
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QString error;
        // The fixture's file is opened under ConfigDatabase's connection name, and the run inside
        // Devices reads its members from there.
        QVERIFY2(SqliteDatabase::openNamed(ConfigDatabase::ConnectionName, db.path(),
                                           SqliteDatabase::Mode::ReadWrite, &error),
                 qPrintable(error));
        QSqlQuery query(ConfigDatabase::db());
        // The Dimmer's id is taken from the fixture's own DeviceTypes through INSERT ... SELECT,
        // so no id is hard-coded.
        QVERIFY(query.exec(
            QStringLiteral("INSERT INTO DevicesInstalled (Device_ID, BoxNumber, Description) "
                           "SELECT Device_ID, 1, 'Hall' FROM DeviceTypes WHERE Device = 'Dimmer'")));
        QVERIFY(query.exec(
            QStringLiteral("INSERT INTO RollCall (RollCallName, Device_ID, Boxnumber) "
                           "SELECT 'Floor 2', Device_ID, 1 FROM DeviceTypes WHERE Device = 'Dimmer'")));

        MacroRuntime runtime;
        runtime.setDatabase(db.db().connectionName(), db.path());
        QList<QByteArray> packets;
        // Packets from macro lines are collected here instead of going to a bus.
        runtime.setPacketSender([&packets](const QByteArray &packet) { packets << packet; });
        BusLink link;
        link.setMonitorSink([](const MonitorLine &) {});
        {
            // The scope destroys Devices before waitForSlots runs below.
            Devices devices({nullptr, nullptr, &link, &runtime, {}});
            MacroFixture::Line rollCall;
            rollCall.rollCall = QStringLiteral("Floor 2");
            QVERIFY(db.addMacro(QStringLiteral("Check"),
                                {rollCall, MacroFixture::packetLine(MacroFixture::packet(1, 2))}) > 0);
            runtime.RunMacro(QStringLiteral("Check"));
            // Starting the roll call from a macro line creates and shows the progress form.
            QTRY_VERIFY_WITH_TIMEOUT(devices.progressForm() && devices.progressForm()->isVisible(), 20000);
            QCOMPARE(devices.rollCallRun().names(), QStringList{"Floor 2"});
            QCOMPARE(devices.progressForm()->RollCallFlexGrid()->rowCount(), 1);
            // The packet line is sent while the roll call is still running, so the macro does not
            // wait for the run to end.
            QTRY_COMPARE_WITH_TIMEOUT(packets.size(), 1, 20000);
            QVERIFY(devices.rollCallRun().isRunning());
            devices.stop();
        }
        // The runtime must finish its pending work before the configuration database is closed.
        QVERIFY(runtime.waitForSlots(5000));
        ConfigDatabase::close();
    }
};

QTEST_MAIN(TestRollCall)
#include "tst_rollcall.moc"
