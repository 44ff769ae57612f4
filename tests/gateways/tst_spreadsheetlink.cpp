/*
 * Tests SpreadsheetLink, which writes each area's current preset into a status cell and acts on
 * text typed into request cells: text taken as a preset recalls it in the row's area, and text
 * taken as a macro name starts that macro. Area 1 sits in row 4 and area 7 in row 10. Most tests
 * drive the link through FakeBridge and call statusRefresh, requestScan and executeRequest by
 * hand, in that order. Preset values come live from m_presets, and every recall, macro and monitor
 * line is recorded. headlessCalc runs the real CalcBridgeProcess against a headless LibreOffice
 * Calc and lets the running link find a typed request by itself.
 */
#include "calcbridgeprocess.h"
#include "spreadsheetlink.h"
#include "testaddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using Recall = QPair<int, int>;

// The spreadsheet as the link sees it: cells written, request cells typed by the test.
class FakeBridge : public SpreadsheetBridge
{
public:
    // Emits linked at once, since there is no spreadsheet to open.
    void start() override { emit linked(); }
    void stop() override {}
    // Records every cell write in order, so tests can compare exactly what the link wrote and how
    // often.
    void setCell(int row, int column, const QString &text) override { writes.append({row, column, text}); }
    // Stands for an operator typing into a request cell: the link is told that the cell at
    // RequestColumn of the given row changed, and nothing is added to writes.
    void type(int row, const QString &text) { emit cellChanged(row, SpreadsheetLink::RequestColumn, text); }

    // One recorded cell write; operator== lets QCOMPARE compare whole lists of writes.
    struct Write
    {
        int row, column;
        QString text;
        bool operator==(const Write &o) const { return row == o.row && column == o.column && text == o.text; }
    };
    // Tests clear this between steps so they see only the writes of the next call.
    QList<Write> writes;
};

// The files of the Unix sockets a running process has bound (from /proc). Calc keeps its
// single-instance pipe in /tmp whatever TMPDIR says, and a Calc that is killed leaves it there.
static QStringList boundSocketFiles(qint64 pid)
{
    // Socket inodes of the process, gathered from the targets of its fd links, which read as
    // socket:[inode] for a socket.
    QStringList inodes;
    const QString fdFolder = QStringLiteral("/proc/%1/fd").arg(pid);
    // System is in the filter so that links whose targets are not files, such as socket:[...], are
    // listed rather than skipped as broken.
    for (const QString &fd :
         QDir(fdFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // The buffer is zeroed and readlink is given one byte less than its size, so the text
        // stays NUL-terminated, because readlink adds no terminator; a longer target is cut off.
        char target[64] = {};
        const QByteArray link = QFile::encodeName(fdFolder + QLatin1Char('/') + fd);
        // The eight characters of socket:[ are skipped here and the closing ] is removed with
        // chopped(1), leaving the bare inode number as /proc/net/unix prints it.
        if (readlink(link.constData(), target, sizeof target - 1) > 0 && qstrncmp(target, "socket:[", 8) == 0)
            inodes << QString::fromLatin1(target + 8).chopped(1);
    }
    QStringList files;
    QFile table(QStringLiteral("/proc/net/unix"));
    // Without the table no file can be matched, so an empty list is returned.
    if (!table.open(QIODevice::ReadOnly))
        return files;
    // Num RefCount Protocol Flags Type St Inode Path (the file has no size: it is read to its end)
    for (const QByteArray &line : table.readAll().split('\n')) {
        // simplified() collapses the column padding to single spaces, so splitting by one space
        // yields the fields.
        const QStringList fields = QString::fromLocal8Bit(line).simplified().split(QLatin1Char(' '));
        // Field 6 is the inode and field 7 the path; only paths starting with / are files, so
        // abstract names and unnamed sockets are passed over.
        if (fields.size() >= 8 && inodes.contains(fields.at(6)) && fields.at(7).startsWith(QLatin1Char('/')))
            files << fields.at(7);
    }
    return files;
}

// init runs before each slot, so every test starts with a new bridge, a new link, all presets 0
// and empty records.
class TestSpreadsheetLink : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Presets indexed by area and read live by areaPreset; 0 is shown in the status cell as
        // unknown.
        m_presets.fill(0);
        m_recalls.clear();
        m_macros.clear();
        m_lines.clear();
        m_bridge = std::make_unique<FakeBridge>();
        SpreadsheetLink::Actions a;
        // The lambdas capture this, so a test that changes m_presets changes what the link reads
        // next; at() throws for an area above 255.
        a.areaPreset = [this](int area) { return m_presets.at(area); };
        a.goAreaPreset = [this](int area, int preset) { m_recalls.append({area, preset}); };
        a.runMacro = [this](const QString &m) { m_macros.append(m); };
        // Each monitor line is kept as origin and text joined by a space, so tests can search it
        // for the typed text or a Warning ** prefix.
        a.monitor = [this](const QString &o, const QString &t) { m_lines.append(o + QLatin1Char(' ') + t); };
        m_link = std::make_unique<SpreadsheetLink>(*m_bridge, a);
    }

    void statusCellsAreWrittenOnlyWhenTheyChange()
    {
        // On the first refresh every area's status cell is new, so there is one write per area,
        // from row 4 for area 1 to row 258, each reading unknown because all presets are 0.
        m_link->statusRefresh();
        QCOMPARE(m_bridge->writes.size(), SpreadsheetLink::Areas);
        QCOMPARE(m_bridge->writes.first(), (FakeBridge::Write{4, 2, QStringLiteral("unknown")}));
        QCOMPARE(m_bridge->writes.last(), (FakeBridge::Write{258, 2, QStringLiteral("unknown")}));
        m_bridge->writes.clear();
        m_link->statusRefresh();
        QVERIFY(m_bridge->writes.isEmpty());
        // Area 7 now reports preset 5, so only its cell in row 10 is written again.
        m_presets[7] = 5;
        m_link->statusRefresh();
        QCOMPARE(m_bridge->writes, (QList<FakeBridge::Write>{{10, 2, QStringLiteral("5")}}));
    }

    void presetRequestRepeatsUntilMet_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("as shown") << "5";
        // With a leading zero, the request still counts as met once area 7 reports 5, which shows
        // the text is compared as a number.
        QTest::newRow("numbers compare as numbers") << "05";
    }

    void presetRequestRepeatsUntilMet()
    {
        QFETCH(QString, typed);
        // Row 10 is area 7's request row.
        m_link->statusRefresh();
        m_bridge->type(10, typed);
        // Two rounds while area 7 still reports 0: the recall is sent again on each round, not
        // just once.
        for (int i = 0; i < 2; ++i) {
            m_link->requestScan();
            m_link->executeRequest();
        }
        QCOMPARE(m_recalls, (QList<Recall>{{7, 5}, {7, 5}}));
        // Once the area reports the preset, the next refresh and scan clear the request cell's
        // text and leave nothing queued.
        m_presets[7] = 5;
        m_link->statusRefresh();
        m_link->requestScan();
        QCOMPARE(m_link->requestText(7), QString());
        QCOMPARE(m_link->queued(), 0);
    }

    void otherTextsAreMacroNamesStartedOnce()
    {
        m_link->statusRefresh();
        m_bridge->type(10, QStringLiteral("Evening"));
        // Rows 10 to 12 are areas 7 to 9; 97 is taken here as a macro name, not as a preset.
        m_bridge->type(11, QStringLiteral("97"));
        // System Restart is not run as a macro: it gives only one monitor line.
        m_bridge->type(12, QStringLiteral("System Restart"));
        m_link->requestScan();
        // There are more executes than requests, so the extra calls find nothing left to do.
        for (int i = 0; i < 5; ++i)
            m_link->executeRequest();
        // A second scan with the texts still in place starts nothing again, so each macro runs
        // once.
        m_link->requestScan();
        m_link->executeRequest();
        QCOMPARE(m_macros, (QStringList{QStringLiteral("Evening"), QStringLiteral("97")}));
        QVERIFY(m_recalls.isEmpty());
        QCOMPARE(m_lines.size(), 1);
        QVERIFY(m_lines.first().contains(QStringLiteral("System Restart")));
    }

    void newerRequestReplacesTheWaitingOne()
    {
        m_link->statusRefresh();
        m_bridge->type(10, QStringLiteral("3"));
        m_link->requestScan();
        // Two requests for the same area come before any execute: the second replaces the first in
        // the queue, so there is one entry and the recall is 4.
        m_bridge->type(10, QStringLiteral("4"));
        m_link->requestScan();
        QCOMPARE(m_link->queued(), 1);
        m_link->executeRequest();
        QCOMPARE(m_recalls, (QList<Recall>{{7, 4}}));
    }

    void unmetRequestIsGivenUp()
    {
        m_link->statusRefresh();
        m_bridge->type(10, QStringLiteral("5"));
        // MaxTries + 1 rounds while the area never reaches 5: MaxTries recalls are sent, then the
        // last round gives up, clears the request cell and logs one warning.
        for (int i = 0; i <= SpreadsheetLink::MaxTries; ++i) {
            m_link->requestScan();
            m_link->executeRequest();
        }
        QCOMPARE(m_recalls.size(), SpreadsheetLink::MaxTries);
        QCOMPARE(m_link->requestText(7), QString());
        QCOMPARE(m_lines.size(), 1);
        QVERIFY(m_lines.first().startsWith(QStringLiteral("Warning **")));
    }

    void notAWholePresetIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("a fraction") << "2.5";
        QTest::newRow("a fraction that rounds in range") << "96.5";
        QTest::newRow("a number and words") << "3 lamps";
    }

    void notAWholePresetIsRefusedAtOnce()
    {
        QFETCH(QString, typed);
        m_link->statusRefresh();
        m_bridge->type(10, typed);
        // The refusal comes on the first round, with no recall or macro; later rounds find no
        // request, so there is only one warning line.
        for (int i = 0; i < 3; ++i) {
            m_link->requestScan();
            m_link->executeRequest();
        }
        QVERIFY(m_recalls.isEmpty());
        QVERIFY(m_macros.isEmpty());
        QCOMPARE(m_link->requestText(7), QString());
        QCOMPARE(m_lines.size(), 1);
        QVERIFY2(m_lines.first().startsWith(QStringLiteral("Warning **")) && m_lines.first().contains(typed),
                 qPrintable(m_lines.first()));
    }

    // The real bridge against a headless LibreOffice Calc with a small document of the test's own.
    void headlessCalc()
    {
        // The test is skipped, not failed, where Calc or Python's uno module is absent.
        const QString soffice = QStringLiteral("/usr/lib/libreoffice/program/soffice.bin");
        if (!QFile::exists(soffice) ||
            !QFile::exists(QStringLiteral("/usr/lib/python3/dist-packages/uno.py")))
            QSKIP("LibreOffice Calc or its Python UNO module is not installed");
        // Holds the document and Calc's profile, and is removed when the test ends.
        QTemporaryDir dir;
        const QString document = dir.filePath(QStringLiteral("building.fods"));
        QFile fods(document);
        QVERIFY(fods.open(QIODevice::WriteOnly));
        // A flat ODF spreadsheet with one sheet, Sheet1, whose first cell holds the text Building.
        fods.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                   "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                   "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
                   "office:mimetype=\"application/"
                   "vnd.oasis.opendocument.spreadsheet\"><office:body><office:spreadsheet>"
                   "<table:table table:name=\"Sheet1\"><table:table-row><table:table-cell "
                   "office:value-type=\"string\">"
                   "<text:p>Building</text:p></table:table-cell></table:table-row></table:table>"
                   "</office:spreadsheet></office:body></office:document>\n");
        fods.close();
        // Calc listens on a loopback address of this process's own, so its usual port is free.
        const QString connect =
            QStringLiteral("socket,host=%1,port=2002;urp;").arg(TestAddress::loopback(4, 20));
        QProcess calc;
        // A profile inside the temporary folder keeps any existing user settings out of the test,
        // and --accept makes Calc listen for UNO connections on connect.
        const QStringList calcArgs = {QStringLiteral("--headless"),
                                      QStringLiteral("--invisible"),
                                      QStringLiteral("--norestore"),
                                      QStringLiteral("--nologo"),
                                      QStringLiteral("--nodefault"),
                                      QStringLiteral("--accept=") + connect,
                                      QStringLiteral("-env:UserInstallation=file://") +
                                          dir.filePath(QStringLiteral("profile"))};
        // A new profile makes Calc end at once with 81, asking to be started again (its own
        // launcher does the same).
        calc.start(soffice, calcArgs);
        QVERIFY2(calc.waitForStarted(10000), qPrintable(calc.errorString()));
        // If the first start ends within 20 s with 81, Calc is started once more with the same
        // arguments; any other end falls to the check below, which reports Calc's stderr.
        if (calc.waitForFinished(20000) && calc.exitCode() == 81) {
            calc.start(soffice, calcArgs);
            calc.waitForStarted(10000);
        }
        QVERIFY2(calc.state() == QProcess::Running,
                 qPrintable(QString::fromUtf8(calc.readAllStandardError())));
        // Calc is killed, so the pipe it keeps in /tmp is removed here.
        QStringList pipes;
        // Finds Calc's OSL_PIPE_ socket files while it still runs, because its /proc entries go
        // away with the process, then kills it and removes those files. It returns at once when
        // Calc is not running, so a second call does nothing.
        const auto stopCalc = [&calc, &pipes] {
            if (calc.state() == QProcess::NotRunning)
                return;
            for (const QString &file : boundSocketFiles(calc.processId())) {
                if (QFileInfo(file).fileName().startsWith(QStringLiteral("OSL_PIPE_")))
                    pipes << file;
            }
            calc.kill();
            calc.waitForFinished(5000);
            for (const QString &pipe : std::as_const(pipes))
                QFile::remove(pipe);
        };
        // Runs stopCalc when a failed check returns early; after the explicit call at the end it
        // finds Calc stopped and does nothing.
        const auto stopCalcOnFailure = qScopeGuard(stopCalc);

        // Calc and each UNO call are slow on a loaded machine: the waits are generous.
        constexpr int CalcWaitMs = 60000;
        CalcBridgeProcess bridge(connect, document, 60);
        QSignalSpy linked(&bridge, &SpreadsheetBridge::linked);
        QSignalSpy failed(&bridge, &SpreadsheetBridge::linkFailed);
        SpreadsheetLink::Actions a;
        // Area 1 reports preset 3 and every other area 0, so row 4 should read 3 and row 5
        // unknown.
        a.areaPreset = [](int area) { return area == 1 ? 3 : 0; };
        a.goAreaPreset = [this](int area, int preset) { m_recalls.append({area, preset}); };
        SpreadsheetLink link(bridge, a);
        bridge.start();
        // Waits for the bridge to either link or fail; a failure is reported with the second
        // argument of its first linkFailed signal.
        QTRY_VERIFY_WITH_TIMEOUT(linked.size() + failed.size() > 0, 90000);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(1).toString()));
        link.statusRefresh();
        // From here the link scans by itself: no requestScan or executeRequest is called below,
        // yet a recall is expected.
        link.setRunning(true);

        // Reads or sets one cell of the open document by running the bridge program as a separate
        // Python tool on the same connection; its trimmed stdout is the answer.
        const auto cell = [&](const QStringList &args) {
            QProcess tool;
            tool.start(QStringLiteral("/usr/bin/python3"),
                       QStringList{CalcBridgeProcess::bridgeProgram(), QStringLiteral("--connect"), connect,
                                   QStringLiteral("--document"), document} +
                           args);
            tool.waitForFinished(30000);
            return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
        };
        // Polls until the link's status write for area 1 has reached Calc.
        QTRY_COMPARE_WITH_TIMEOUT(cell({QStringLiteral("--get"), QStringLiteral("4"), QStringLiteral("2")}),
                                  QStringLiteral("3"), CalcWaitMs);
        QCOMPARE(cell({QStringLiteral("--get"), QStringLiteral("5"), QStringLiteral("2")}),
                 QStringLiteral("unknown"));
        // Typing 5 into row 10, column C recalls preset 5 in area 7.
        cell({QStringLiteral("--set"), QStringLiteral("10"), QStringLiteral("3"), QStringLiteral("5")});
        QTRY_VERIFY_WITH_TIMEOUT(m_recalls.contains(Recall{7, 5}), CalcWaitMs);
        // The link is stopped before the bridge, and both before Calc.
        link.setRunning(false);
        bridge.stop();

        // Calc is ended here so that its pipe files can be checked as gone.
        stopCalc();
        for (const QString &pipe : std::as_const(pipes))
            QVERIFY2(!QFileInfo::exists(pipe), qPrintable(pipe));
    }

private:
    std::unique_ptr<FakeBridge> m_bridge;
    std::unique_ptr<SpreadsheetLink> m_link;
    // One preset per area number from 0 to 255, reset to 0 by init.
    std::array<int, 256> m_presets{};
    // Each recall as (area, preset).
    QList<Recall> m_recalls;
    QStringList m_macros;
    QStringList m_lines;
};

QTEST_GUILESS_MAIN(TestSpreadsheetLink)
#include "tst_spreadsheetlink.moc"
