/*
 * Drives the server's console windows offscreen over a real engine, a pseudo-terminal bus and UDP
 * sockets supplied by ServerFixture. The windows covered are the main console, the comms settings
 * form, area diagnostics, preset control and the about strip. Before every test (and every data
 * row), init installs a message-box answerer that records each text into m_messages and replies
 * with m_answer, then builds a fresh console through loadConsole. cleanup destroys the console
 * before the server, because the console holds a raw engine pointer. Timers are usually driven by
 * calling their slot methods directly, often under FakeClockGuard so Clock readings are fixed and
 * advanced by hand.
 */
#include "aboutform.h"
#include "areadiagnositcsform.h"
#include "arealabel.h"
#include "areapresetcontrolform.h"
#include "areapresettable.h"
#include "clientlist.h"
#include "clock.h"
#include "commsform.h"
#include "consolegridmodel.h"
#include "linesupervision.h"
#include "monitorlog.h"
#include "portprobe.h"
#include "releasehistory.h"
#include "seriallink.h"
#include "serverfixture.h"
#include "testaddress.h"
#include "servermessagebox.h"
#include "tempsite.h"
#include "transmitqueue.h"
#include "vantorelserver.h"
#include "velonpacket.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Both addresses are handed to ServerFixture; ServerIp is also the text expected in the console's
// address label and the comms form's local address box.
const QString ServerIp = TestAddress::loopback(0, 1);
const QString BroadcastIp = TestAddress::loopback(0, 200);
// Expected backgrounds of area squares and diagnostics tiles: Grey for an area with no known
// preset, LightBlue while a square flashes, Black and PaleYellow as settled colours (preset 4 and
// preset 7 in the tests below), and Silver as tile text.
const QColor Grey(128, 128, 128);
const QColor LightBlue(128, 128, 255);
const QColor Black(0, 0, 0);
const QColor PaleYellow(255, 255, 128);
const QColor Silver(192, 192, 192);
// The longest wait for the console to finish a sequence: generous, for a loaded machine.
constexpr int WaitMs = 15000;

// Ports the test declares openable; every other port fails. No real port is touched.
class FakeProbe : public PortProbe
{
public:
    // Takes the list by value and moves it in, so a braced list can be passed directly.
    explicit FakeProbe(QStringList ok) : m_ok(std::move(ok)) {}
    // Matches the configured text exactly, so an empty list makes every port fail, which is how
    // loadConsole keeps the console off real hardware.
    bool canOpen(const QString &configured) override { return m_ok.contains(configured); }

private:
    QStringList m_ok;
};

// Opens a new QSettings on the server's own organisation and application names, so it sees what
// the console and forms wrote; a missing key yields an empty string.
QString storedValue(const QString &key)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, ServerSettings::Organisation,
                    ServerSettings::Application);
    return store.value(key).toString();
}
} // namespace

// The windows of the server, offscreen, over a real engine on a pseudo-terminal bus.
class TestServerConsole : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Each *_data slot feeds rows to the slot of the same name without the suffix; QtTest runs
    // init and cleanup around every row.
    void startUpReleaseRate_data();
    void startUpReleaseRate();
    void releaseRateBoxIsClamped_data();
    void releaseRateBoxIsClamped();
    void freezeStopsScrolling();
    void gridHearsOfRowsInBatches();
    void gridRestsWhileNotSeen_data();
    void gridRestsWhileNotSeen();
    void clearKeepsTheHead();
    void headerClickSortsAndKeepsNewestSelected();
    void areaSquaresFlashAndSettle();
    void floodOfFlashesIsCutBack();
    void heartbeatShowsUptime();
    void startUpPulseThenDtr();
    void optionsAndDiagnosticsToggle();
    void closeAsksWhileClientsAreListed();
    void exitClosesWithoutAsking();
    void diagnosticsTiles();
    void presetControlAsksAndRecalls();
    void presetControlRefusesNoPreset_data();
    void presetControlRefusesNoPreset();
    void firstStartWindowWaitsWithoutHoldingTheEnd_data();
    void firstStartWindowWaitsWithoutHoldingTheEnd();
    void commsFormFirstUse();
    void commsFormFirstUseWithoutPort();
    void commsFormStoredValues();
    void commsFormSecondaryRole();
    void usbDelayBoxIsClamped();
    void aboutStripScrolls();
    void gridShowsWholeRowsAtStartUpSize();
    void longPortNameKeepsTheWindowSize();

private:
    // Extra settings reach ServerFixture before the engine starts, so start-up reads them.
    void loadConsole(const ServerFixture::Extra &extra = {});
    // findChild searches all descendants by object name; qFatal ends the whole run rather than
    // failing one test, so a renamed widget shows at once.
    template <typename T> T *child(QObject *parent, const char *name)
    {
        T *found = parent->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }

    // Owns the engine, bus, port and line recorder; it must outlive m_console, which is built on
    // its engine.
    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<VantorelServer> m_console;
    // Every text the console passed to ServerMessageBox since init, in order; tests compare it to
    // show which questions were asked.
    QStringList m_messages;
    // Reply returned to every message box; tests set it before an action that asks.
    QMessageBox::StandardButton m_answer = QMessageBox::Ok;
};

void TestServerConsole::init()
{
    m_console.reset();
    m_messages.clear();
    m_answer = QMessageBox::Ok;
    // The lambda captures this; cleanup installs an empty answerer so no later box calls into a
    // destroyed test object.
    ServerMessageBox::setAnswerer([this](QMessageBox::Icon, const QString &text) {
        m_messages.append(text);
        return m_answer;
    });
    loadConsole();
}

// A QSKIP or failed check inside this helper only returns from it, leaving m_console null, which
// is why callers test m_console before going on.
void TestServerConsole::loadConsole(const ServerFixture::Extra &extra)
{
    // The console goes first because it uses the engine the fixture owns.
    m_console.reset();
    m_server.reset();
    m_server = std::make_unique<ServerFixture>(ServerIp, BroadcastIp, extra);
    if (m_server->bindRefused())
        QSKIP("binding UDP port 1000 needs root or CAP_NET_BIND_SERVICE");
    QVERIFY2(m_server->ready(), qPrintable(m_server->problem()));
    // Pulse timing is set to its smallest values so the start-up and exit pulses finish well
    // inside WaitMs.
    m_server->engine->lines()->setPulseTiming(1, 1, 1);
    auto console = std::make_unique<VantorelServer>(m_server->engine.get());
    console->setPortProbe(std::make_unique<FakeProbe>(QStringList{}));
    // Form_Load runs before show, as in the real start-up, and must raise no message box (checked
    // below).
    console->Form_Load();
    console->show();
    QVERIFY(QTest::qWaitForWindowExposed(console.get()));
    QCOMPARE(m_messages, QStringList{});
    // Stored only after every check passes, so a null m_console signals a skip or failure to the
    // caller.
    m_console = std::move(console);
}

void TestServerConsole::cleanup()
{
    m_console.reset();
    m_server.reset();
    ServerMessageBox::setAnswerer({});
}

void TestServerConsole::startUpReleaseRate_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // An absent, too small or non-numeric stored rate falls back to 80; 30 and 150 are kept as
    // stored.
    QTest::newRow("missing") << QString() << "80";
    QTest::newRow("below 26") << "20"
                              << "80";
    QTest::newRow("30 stays") << "30"
                              << "30";
    QTest::newRow("not a number") << "abc"
                                  << "80";
    QTest::newRow("other spelling") << "150"
                                    << "150";
}

void TestServerConsole::startUpReleaseRate()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    ServerFixture::Extra extra;
    // A null QString means the key is left out entirely, unlike an empty value.
    if (!stored.isNull())
        extra.insert(QStringLiteral("ReleaseRate/Time"), stored);
    loadConsole(extra);
    if (!m_console)
        return;
    QCOMPARE(child<QLineEdit>(m_console.get(), "releaseratetextbox")->text(), shown);
    // The engine's link takes the same value as the box, so the two never disagree at start-up.
    QCOMPARE(m_server->engine->link()->releaseRate(), shown.toInt());
    QCOMPARE(child<QLabel>(m_console.get(), "versionlabel")->text(), QStringLiteral("v6.500  build 50"));
    // The first monitor row is the heartbeat marker written when the console starts.
    const MonitorLog::Row first = m_server->engine->monitor()->rows().first();
    QCOMPARE(first.type, MonitorLog::TypeHeartBeat);
    QCOMPARE(first.origin, QStringLiteral("(internal time marker started)"));
}

void TestServerConsole::releaseRateBoxIsClamped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("typedRate"); // in force before the box is validated
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("rate");
    // Each row: typed text, rate while typing, text after Return, rate after Return. Values are
    // clamped to 60..300; "abc" reads as 0 while typed, then becomes 60.
    QTest::newRow("45") << "45" << 45 << "60" << 60;
    QTest::newRow("500") << "500" << 500 << "300" << 300;
    QTest::newRow("abc") << "abc" << 0 << "60" << 60;
    QTest::newRow("60") << "60" << 60 << "60" << 60;
    QTest::newRow("300") << "300" << 300 << "300" << 300;
    QTest::newRow("120") << "120" << 120 << "120" << 120;
}

void TestServerConsole::releaseRateBoxIsClamped()
{
    QFETCH(QString, typed);
    QFETCH(int, typedRate);
    QFETCH(QString, shown);
    QFETCH(int, rate);
    auto *box = child<QLineEdit>(m_console.get(), "releaseratetextbox");
    box->setFocus();
    // selectAll makes the typed keys replace the start-up text instead of adding to it.
    box->selectAll();
    QTest::keyClicks(box, typed);
    // Unvalidated, the typed value already governs the release timer.
    QCOMPARE(m_server->engine->link()->releaseRate(), typedRate);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->text(), shown);
    QCOMPARE(m_server->engine->link()->releaseRate(), rate);
    // The release timer's interval follows the validated rate too, not only the stored number.
    QCOMPARE(m_server->engine->link()->ReleaseRateTimer.interval(), rate);
}

void TestServerConsole::freezeStopsScrolling()
{
    auto *button = child<QPushButton>(m_console.get(), "FreezeDisplayButton");
    auto *grid = child<QTableView>(m_console.get(), "FlexGrid");
    MonitorLog *monitor = m_server->engine->monitor();
    // The first click freezes; the button's text and red style show the state.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(m_console->displayFrozen());
    QCOMPARE(button->text(), QStringLiteral("UnFreeze Display"));
    QVERIFY(button->styleSheet().contains(QStringLiteral("255, 0, 0")));
    // 200 rows arrive while frozen and the grid must stay scrolled to the top.
    for (int i = 0; i < 200; ++i)
        monitor->add(QStringLiteral("232/485"), QString::number(i), Clock::now(), QStringLiteral("Com Port"));
    QCOMPARE(grid->verticalScrollBar()->value(), 0);

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!m_console->displayFrozen());
    QCOMPARE(button->text(), QStringLiteral("Freeze Display"));
    QCOMPARE(button->styleSheet(), QString());
    monitor->add(QStringLiteral("232/485"), QStringLiteral("newest"), Clock::now(),
                 QStringLiteral("Com Port"));
    // QTRY because the grid learns of new rows in batches, not at once.
    QTRY_VERIFY(grid->verticalScrollBar()->value() > 0);
    // Column 1 of the newest row must lie inside the viewport, so unfreezing scrolled to the end.
    const QRect newest = grid->visualRect(grid->model()->index(monitor->rowCount() - 1, 1));
    QVERIFY(grid->viewport()->rect().intersects(newest));
    // Column 3 holds the row's data text.
    QCOMPARE(grid->model()->index(monitor->rowCount() - 1, 3).data().toString(), QStringLiteral("newest"));
}

void TestServerConsole::gridHearsOfRowsInBatches()
{
    // A busy bus adds a row for every packet; the grid is told of them together, not row by row.
    auto *grid = child<QTableView>(m_console.get(), "FlexGrid");
    MonitorLog *monitor = m_server->engine->monitor();
    QSignalSpy inserted(grid->model(), &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 300; ++i)
        monitor->add(MonitorLog::TypeSerial, QString::number(i), Clock::now(), QStringLiteral("Com Port"));
    // No insert signal fires while the loop runs; all 300 rows arrive in a later batch.
    QCOMPARE(inserted.count(), 0);
    QTRY_COMPARE(grid->model()->rowCount(), monitor->rowCount());
    // Exactly one rowsInserted signal covers all 300 rows.
    QCOMPARE(inserted.count(), 1);
    const QModelIndex newest = grid->model()->index(monitor->rowCount() - 1, 3);
    QCOMPARE(newest.data().toString(), QStringLiteral("299"));
    QVERIFY(grid->viewport()->rect().intersects(grid->visualRect(newest)));
}

void TestServerConsole::gridRestsWhileNotSeen_data()
{
    QTest::addColumn<bool>("minimise");
    QTest::newRow("hidden") << false;
    QTest::newRow("minimised") << true;
}

void TestServerConsole::gridRestsWhileNotSeen()
{
    QFETCH(bool, minimise);
    auto *grid = child<QTableView>(m_console.get(), "FlexGrid");
    MonitorLog *monitor = m_server->engine->monitor();
    // The grid is full: every new row also drops the oldest one.
    for (int i = 0; i < MonitorLog::MaxRows; ++i)
        monitor->add(MonitorLog::TypeSerial, QStringLiteral("old"), Clock::now(), QStringLiteral("Com Port"));
    // Wait until the model has caught up to a full log before hiding the window.
    QTRY_COMPARE(grid->model()->rowCount(), MonitorLog::MaxRows);
    if (minimise)
        m_console->setWindowState(m_console->windowState() | Qt::WindowMinimized);
    else
        m_console->hide();
    QTRY_VERIFY(minimise ? m_console->isMinimized() : !m_console->isVisible());

    // While the window is not seen, the model must announce neither insertions nor removals.
    QSignalSpy changes(grid->model(), &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy removals(grid->model(), &QAbstractItemModel::rowsAboutToBeRemoved);
    for (int i = 0; i < 500; ++i)
        monitor->add(MonitorLog::TypeSerial, QString::number(i), Clock::now(), QStringLiteral("Com Port"));
    // Lets any queued batch run, so a model that wrongly stayed live would show up in the spies.
    QCoreApplication::processEvents();
    QVERIFY(!qobject_cast<ConsoleGridModel *>(grid->model())->isLive());
    QCOMPARE(changes.count(), 0);
    QCOMPARE(removals.count(), 0);

    // Seen again, the grid shows the log as it is now, at once.
    if (minimise)
        m_console->setWindowState(m_console->windowState() & ~Qt::WindowMinimized);
    m_console->show();
    QTRY_VERIFY(m_console->isVisible() && !m_console->isMinimized());
    // Worked example: 500 new rows pushed out 500 old ones, leaving MaxRows - 500 "old" rows, then
    // "0" at index MaxRows - 500 up to "499" at the end.
    QCOMPARE(grid->model()->rowCount(), MonitorLog::MaxRows);
    QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("old"));
    QCOMPARE(grid->model()->index(MonitorLog::MaxRows - 1, 3).data().toString(), QStringLiteral("499"));
    QCOMPARE(grid->model()->index(MonitorLog::MaxRows - 500, 3).data().toString(), QStringLiteral("0"));
}

void TestServerConsole::clearKeepsTheHead()
{
    // With echo off no packet is retired, so all three stay queued and the head stays written but
    // unfinished.
    m_server->bus.setEcho(false);
    ServerEngine *engine = m_server->engine.get();
    engine->link()->setReleaseRate(200);
    const QByteArray first = VelonPacket::logical(1, 0, VelonPacket::SelectPreset, 0, 0);
    engine->queueOwnPacket(first);
    engine->queueOwnPacket(VelonPacket::logical(2, 0, VelonPacket::SelectPreset, 0, 0));
    engine->queueOwnPacket(VelonPacket::logical(3, 0, VelonPacket::SelectPreset, 0, 0));
    // A written line in the link history shows the head has gone out on the bus.
    QTRY_VERIFY(!engine->link()->history()->lines().isEmpty());
    // Taken before Clear to check that the marker written after Clear continues the numbering.
    const qint64 numberBefore = engine->monitor()->lastNumber();

    QTest::mouseClick(child<QPushButton>(m_console.get(), "ClearButton"), Qt::LeftButton);
    // Clear drops all but the head, which has already been sent; the done list and the monitor
    // empty, and the monitor gets a fresh time marker numbered one past the last row.
    QCOMPARE(engine->queue()->size(), 1);
    QCOMPARE(engine->queue()->head().packet, first);
    QCOMPARE(child<QListView>(m_console.get(), "todolistbox")->model()->rowCount(), 1);
    QCOMPARE(child<QListView>(m_console.get(), "havedonelistbox")->model()->rowCount(), 0);
    QCOMPARE(engine->monitor()->rows().size(), 1);
    QCOMPARE(engine->monitor()->rows().first().origin, QStringLiteral("(internal time marker started)"));
    QCOMPARE(engine->monitor()->rows().first().number, numberBefore + 1);
    // The kept head is still written until its echo retires it.
    m_server->bus.setEcho(true);
    QTRY_COMPARE(engine->queue()->size(), 0);
}

void TestServerConsole::headerClickSortsAndKeepsNewestSelected()
{
    MonitorLog *monitor = m_server->engine->monitor();
    // Four rows follow the start-up heartbeat, giving five rows to sort.
    for (const char *type : {"TCP/IP", "232/485", "ERROR ***", "232/485"})
        monitor->add(QLatin1String(type), QString(), Clock::now(), QString());
    auto *grid = child<QTableView>(m_console.get(), "FlexGrid");
    const int typeColumn = 2;
    // Aims 5 pixels into the header of the type column.
    const QPoint header(grid->horizontalHeader()->sectionViewportPosition(typeColumn) + 5, 5);
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, header);
    QStringList types;
    for (const MonitorLog::Row &r : monitor->rows())
        types.append(r.type);
    // The first click sorts the monitor rows themselves by type text, descending: "T" > "H" > "E"
    // > "2". The current index still points at the last row.
    QCOMPARE(types, (QStringList{"TCP/IP", "HeartBeat", "ERROR ***", "232/485", "232/485"}));
    QCOMPARE(grid->currentIndex().row(), monitor->rowCount() - 1);
    // The next click sorts the other way.
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, header);
    // Ascending order puts "232/485" first.
    QCOMPARE(monitor->rows().first().type, QStringLiteral("232/485"));
}

void TestServerConsole::areaSquaresFlashAndSettle()
{
    FakeClockGuard clock(QDateTime(QDate(2026, 12, 13), QTime(12, 0, 0)));
    ServerEngine *engine = m_server->engine.get();
    // Each preset message queues a flash for its area square.
    engine->AreaPresetMessage(12, 4);
    engine->AreaPresetMessage(13, 7);
    QCOMPARE(m_console->areaLabel(12)->background(), LightBlue);
    QVERIFY(m_console->AreaDiagIconTimer.isActive());

    // At exactly 1000 ms the flash is still lit; the square settles only once more than a second
    // has passed.
    Clock::advance(1000); // exactly one second is not enough
    m_console->AreaDiagIconTimer_Timer();
    QCOMPARE(m_console->areaLabel(12)->background(), LightBlue);
    Clock::advance(1);
    m_console->AreaDiagIconTimer_Timer();
    QCOMPARE(m_console->areaLabel(12)->background(), Black);
    // Each tick settles only one flash, so area 13 waits for the next tick.
    QCOMPARE(m_console->areaLabel(13)->background(), LightBlue); // one flash per tick
    m_console->AreaDiagIconTimer_Timer();
    // Area 13 settles pale yellow for preset 7 and area 12 black for preset 4; area 14 had no
    // message and stays grey.
    QCOMPARE(m_console->areaLabel(13)->background(), PaleYellow);
    QCOMPARE(m_console->areaLabel(14)->background(), Grey);
    QCOMPARE(m_console->areaLabel(14)->toolTip(), QStringLiteral("Area 14"));
    m_console->AreaDiagIconTimer_Timer();
    // The tick after the last flash finds nothing left and stops the timer.
    QVERIFY(!m_console->AreaDiagIconTimer.isActive());

    // A click on any square opens the diagnostics window.
    QTest::mouseClick(m_console->areaLabel(200), Qt::LeftButton);
    QVERIFY(m_console->areaDiagnostics());
    QVERIFY(m_console->areaDiagnostics()->isVisible());
}

void TestServerConsole::floodOfFlashesIsCutBack()
{
    FakeClockGuard clock(QDateTime(QDate(2026, 12, 13), QTime(12, 0, 0)));
    // 600 messages spread over areas 1..255, far more than the flash list keeps.
    for (int i = 0; i < 600; ++i)
        m_server->engine->AreaPresetMessage(1 + i % 255, 1);
    Clock::advance(100);
    m_console->AreaDiagIconTimer_Timer();
    // One tick trims the list to 200 flashes.
    QCOMPARE(m_server->engine->flashes().size(), 200);
    Clock::advance(2000);
    m_console->AreaDiagIconTimer_Timer();
    // After more than a second, one flash settles, leaving 199.
    QCOMPARE(m_server->engine->flashes().size(), 199);
}

void TestServerConsole::heartbeatShowsUptime()
{
    // Hours do not wrap at a day: 94,449 s is 26 h 4 min 9 s.
    QCOMPARE(ServerEngine::uptimeText(26 * 3600 + 4 * 60 + 9), QStringLiteral("uptime: 26h 4m 9s"));
    // 86,400 + 7,384 = 93,784 s, so a whole day adds 24 hours to the count.
    QCOMPARE(ServerEngine::uptimeText(86400 + 2 * 3600 + 3 * 60 + 4), QStringLiteral("uptime: 26h 3m 4s"));
    // Fixes the clock at the server's start time, so the ten-minute mark is measured from there.
    FakeClockGuard clock(m_server->engine->serverStartTime());
    ServerEngine *engine = m_server->engine.get();
    const qsizetype rows = engine->monitor()->rows().size();
    // Nine calls at the start time add no row, since ten minutes have not passed.
    for (int minute = 1; minute <= 9; ++minute)
        engine->TenMinuteIntevalTimer_Timer();
    QCOMPARE(engine->monitor()->rows().size(), rows);
    // 600,500 ms later the tenth call writes a heartbeat; the extra half second is dropped from
    // "0h 10m 0s".
    Clock::advance(600500);
    engine->TenMinuteIntevalTimer_Timer();
    QCOMPARE(engine->monitor()->rows().last().type, MonitorLog::TypeHeartBeat);
    QCOMPARE(engine->monitor()->rows().last().origin, QStringLiteral("uptime: 0h 10m 0s"));
}

void TestServerConsole::startUpPulseThenDtr()
{
    LineSupervision *lines = m_server->engine->lines();
    auto *label = child<QLabel>(m_console.get(), "CommsErrorLabel");
    auto *dtr = child<QCheckBox>(m_console.get(), "DTRLineCheckBox");
    // Forget the RTS changes recorded during start-up so only this pulse is counted.
    m_server->lines.rtsChanges.clear();
    QSignalSpy done(lines, &LineSupervision::startupPulseFinished);
    // Calls the timer slot directly to start the start-up pulse.
    lines->EnableWatchdogTimer_Timer();
    QCOMPARE(label->text(), QStringLiteral("...initialising, please wait..."));
    QVERIFY(!label->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, WaitMs);
    // After 20 RTS changes the pulse leaves RTS low, raises DTR and ticks its box, hides the label
    // with NotCommunicating as its text, and stops the watchdog timer.
    QCOMPARE(m_server->lines.rtsChanges.size(), 20);
    QCOMPARE(m_server->lines.rtsLine, false);
    QVERIFY(m_server->lines.dtrLine);
    QVERIFY(dtr->isChecked());
    QVERIFY(label->isHidden());
    QCOMPARE(label->text(), VantorelServer::NotCommunicating);
    QVERIFY(!lines->EnableWatchdogTimer.isActive());
}

void TestServerConsole::optionsAndDiagnosticsToggle()
{
    auto *frame = child<QWidget>(m_console.get(), "AreaDiagnosticsFrame");
    auto *show = child<QAction>(m_console.get(), "ShowAreaDiagnosticsMenuItem");
    QVERIFY(show->isChecked());
    QVERIFY(frame->isVisible());
    // Unchecking hides the frame and stores "False" as text.
    show->trigger();
    QVERIFY(!frame->isVisible());
    QCOMPARE(storedValue(QStringLiteral("Options/ShowAreaDiagnostics")), QStringLiteral("False"));
    child<QAction>(m_console.get(), "MinimiseMenuItem")->trigger();
    QCOMPARE(storedValue(QStringLiteral("Options/MinimiseAtStartUp")), QStringLiteral("True"));

    // A double click on the port label shows and hides the handshake boxes; an operator's click
    // on the RTS box drives the line.
    auto *comDiags = child<QWidget>(m_console.get(), "ComDiagsFrame");
    QVERIFY(!comDiags->isVisible());
    QTest::mouseDClick(child<QLabel>(m_console.get(), "SerialPortinUseLabel"), Qt::LeftButton);
    QVERIFY(comDiags->isVisible());
    // The operator's click on the RTS box drives the line itself.
    QTest::mouseClick(child<QCheckBox>(m_console.get(), "RTSLineCheckBox"), Qt::LeftButton);
    QVERIFY(m_server->lines.rtsLine);
    // The labels show the primary role's port pair, the fixture's address and the bus's slave
    // path.
    QCOMPARE(child<QLabel>(m_console.get(), "IPPortsUsedLabel")->text(), QStringLiteral("1000, 1001"));
    QCOMPARE(child<QLabel>(m_console.get(), "IPAddressLabel")->text(), ServerIp);
    QCOMPARE(child<QLabel>(m_console.get(), "SerialPortinUseLabel")->text(), m_server->bus.slavePath());
}

void TestServerConsole::closeAsksWhileClientsAreListed()
{
    m_server->engine->clients()->add(TestAddress::loopback(0, 9), QStringLiteral("pc9"));
    // A listed client makes close ask first; the answer No cancels the exit.
    m_answer = QMessageBox::No;
    QSignalSpy pulseDone(m_server->engine->lines(), &LineSupervision::exitPulseFinished);
    QSignalSpy unloaded(m_console.get(), &VantorelServer::unloaded);
    m_server->lines.rtsChanges.clear();
    m_console->close();
    // While the exit pulse runs, the title reads "..please wait..".
    QCOMPARE(m_console->windowTitle(), QStringLiteral("..please wait.."));
    QTRY_COMPARE_WITH_TIMEOUT(pulseDone.count(), 1, WaitMs);
    QCOMPARE(m_messages, QStringList{QStringLiteral("There are clients currently logged onto and using this "
                                                    "Server. Are you sure you want to exit?")});
    // Even a cancelled exit runs its 10-change RTS pulse and leaves RTS as it was before.
    QCOMPARE(m_server->lines.rtsChanges.size(), 10);
    QCOMPARE(m_server->lines.rtsLine, false); // RTS ends as it was
    QCOMPARE(m_console->windowTitle(), VantorelServer::Caption);
    QVERIFY(m_console->isVisible());
    // Answering No keeps the window open and never emits unloaded.
    QCOMPARE(unloaded.size(), 0);

    m_answer = QMessageBox::Yes;
    m_console->close();
    QTRY_COMPARE_WITH_TIMEOUT(unloaded.count(), 1, WaitMs);
    // A confirmed exit stores the release rate, which is 80 here because no rate was stored.
    QCOMPARE(storedValue(QStringLiteral("ReleaseRate/Time")), QStringLiteral("80"));
}

void TestServerConsole::exitClosesWithoutAsking()
{
    m_server->engine->clients()->add(TestAddress::loopback(0, 9), QStringLiteral("pc9"));
    QSignalSpy unloaded(m_console.get(), &VantorelServer::unloaded);
    // A close started by the program skips the question even with a client listed.
    m_console->closeFromProgram();
    QTRY_COMPARE_WITH_TIMEOUT(unloaded.count(), 1, WaitMs);
    QCOMPARE(m_messages, QStringList{});
}

void TestServerConsole::diagnosticsTiles()
{
    m_console->showAreaDiagnostics();
    AreaDiagnositcsForm *form = m_console->areaDiagnostics();
    QCOMPARE(form->windowTitle(), QStringLiteral("Area Diagnostics"));
    AreaPresetTable *areas = m_server->engine->areas();
    areas->setPreset(12, 4);
    // Calls the check timer's slot directly so the tiles take in the new preset.
    form->CheckforChangesTimer_Timer();
    QCOMPARE(form->tile(12)->background(), Black);
    QCOMPARE(form->tile(12)->textColour(), Silver);
    // Tile text splits area and preset with a carriage return and line feed.
    QCOMPARE(form->tile(12)->text(), QStringLiteral("Area 12\r\nPreset 4"));
    areas->setPreset(12, 7);
    form->CheckforChangesTimer_Timer();
    QCOMPARE(form->tile(12)->background(), PaleYellow);
    QCOMPARE(form->tile(12)->text(), QStringLiteral("Area 12\r\nPreset 7"));
    QCOMPARE(form->tile(13)->background(), Grey);
    // An area with no preset shows "?" on grey.
    QCOMPARE(form->tile(13)->text(), QStringLiteral("Area 13\r\nPreset ?"));
    QVERIFY(form->CheckforChangesTimer.isActive());
}

void TestServerConsole::presetControlAsksAndRecalls()
{
    // With echo off, the preset request stays at the head of the queue for inspection.
    m_server->bus.setEcho(false);
    FakeClockGuard clock(QDateTime(QDate(2026, 12, 13), QTime(12, 0, 0)));
    ServerEngine *engine = m_server->engine.get();
    engine->areas()->setPreset(5, 9);
    m_console->showAreaDiagnostics();
    AreaDiagnositcsForm *form = m_console->areaDiagnostics();
    // Clicking a tile opens preset control, resets the area's preset to 0 and queues a request for
    // it.
    QTest::mouseClick(form->tile(5), Qt::LeftButton);
    AreaPresetControlForm *control = form->presetControl();
    QVERIFY(control);
    QCOMPARE(control->windowTitle(), QStringLiteral("Area: 5"));
    QCOMPARE(engine->areas()->preset(5), 0);
    QCOMPARE(engine->queue()->head().packet, QByteArray("\x1C\x05\x00\x63\x00\x00\xFF\x7D", 8));
    // The queue line starts with the packet in hex, then the sender's name.
    QVERIFY(engine->queue()->lines().first().startsWith(
        QStringLiteral("1C 05 00 63 00 00 FF 7D   from VantorelServer at ")));
    auto *combo = child<QComboBox>(control, "PresetCombo");
    QCOMPARE(combo->currentText(), AreaPresetControlForm::Checking);

    // The bus answers before the time-out: the box shows the preset.
    engine->AreaPresetMessage(5, 6);
    control->RequestTimeOutTimer_Timer();
    QCOMPARE(combo->currentText(), QStringLiteral("6"));

    combo->setEditText(QStringLiteral("3"));
    // Go queues a second packet behind the unretired request.
    control->GoButton_Click();
    QCOMPARE(engine->queue()->size(), 2);
    QCOMPARE(engine->queue()->lines().last().left(23), QStringLiteral("1C 05 02 65 00 00 FF 79"));
    // "60" is also taken as a preset and queued.
    combo->setEditText(QStringLiteral("60"));
    control->GoButton_Click();
    QCOMPARE(engine->queue()->lines().last().left(23), QStringLiteral("1C 05 3B 65 00 00 FF 40"));
    QCOMPARE(m_messages, QStringList{});
}

void TestServerConsole::presetControlRefusesNoPreset_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("checking") << AreaPresetControlForm::Checking;
    QTest::newRow("no response") << AreaPresetControlForm::NoResponse;
    QTest::newRow("beyond the data byte") << "300";
}

void TestServerConsole::presetControlRefusesNoPreset()
{
    QFETCH(QString, text);
    m_server->bus.setEcho(false);
    // A control for area 8 built on its own, outside the diagnostics window.
    AreaPresetControlForm control(m_server->engine.get(), 8);
    // A time-out tick without an answer fills the box with NoResponse.
    control.RequestTimeOutTimer_Timer();
    QCOMPARE(child<QComboBox>(&control, "PresetCombo")->currentText(), AreaPresetControlForm::NoResponse);
    const int queued = m_server->engine->queue()->size();
    // Either placeholder text, or a number beyond a data byte, is refused with a message and
    // nothing is queued.
    child<QComboBox>(&control, "PresetCombo")->setEditText(text);
    control.GoButton_Click();
    QCOMPARE(m_messages, QStringList{QStringLiteral("You need to select a Preset from the list")});
    QCOMPARE(m_server->engine->queue()->size(), queued);
}

void TestServerConsole::firstStartWindowWaitsWithoutHoldingTheEnd_data()
{
    QTest::addColumn<bool>("terminate");
    QTest::newRow("SIGTERM while it is up") << true;
    QTest::newRow("Save and Exit") << false;
}

// The first start on a PC with a desktop asks for the serial settings. The window must neither
// hold up the end (SIGTERM ends the server while it is up) nor store anything it did not show:
// the address and role written in the file stay, and the release rate stays the default 80.
void TestServerConsole::firstStartWindowWaitsWithoutHoldingTheEnd()
{
    QFETCH(bool, terminate);
    const QString localIp = TestAddress::loopback(0, 7);
    // Drop the console from init but keep its server, so the new console runs over the same
    // engine.
    m_console.reset();
    {
        // A file written by hand before the first start: no serial settings yet.
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, ServerSettings::Organisation,
                        ServerSettings::Application);
        // Clearing first leaves only the three hand-written keys in the file.
        store.clear();
        store.setValue(QStringLiteral("Comms/LocalIP"), localIp);
        store.setValue(QStringLiteral("Comms/BroadcastAddress"), BroadcastIp);
        store.setValue(QStringLiteral("ServerType/Primary"), QStringLiteral("False"));
    }
    QVERIFY(m_server->engine->needsCommsSettings());
    auto console = std::make_unique<VantorelServer>(m_server->engine.get());
    console->setPortProbe(std::make_unique<FakeProbe>(QStringList{})); // no real port is opened
    console->setAskForCommsSettings(true);
    QSignalSpy unloaded(console.get(), &VantorelServer::unloaded);
    console->Form_Load(); // returns while the window waits
    console->show();
    CommsForm *form = console->commsForm();
    QVERIFY(form);
    QTRY_VERIFY(form->isVisible());
    QCOMPARE(child<QLineEdit>(console.get(), "releaseratetextbox")->text(), QStringLiteral("80"));

    if (terminate) {
        console->closeFromProgram(); // what SIGTERM does
        QTRY_COMPARE_WITH_TIMEOUT(unloaded.size(), 1, 10000);
        QCOMPARE(storedValue(QStringLiteral("ReleaseRate/Time")), QStringLiteral("80"));
    } else {
        // Save and Exit closes only the form; the console keeps running.
        QTest::mouseClick(child<QPushButton>(form, "exitbutton"), Qt::LeftButton);
        QTRY_VERIFY(!console->commsForm());
        QCOMPARE(unloaded.size(), 0);
    }
    QCOMPARE(storedValue(QStringLiteral("Comms/LocalIP")), localIp);
    QCOMPARE(storedValue(QStringLiteral("ServerType/Primary")), QStringLiteral("False"));
    // Stored so cleanup destroys it before the server.
    m_console = std::move(console);
}

void TestServerConsole::commsFormFirstUse()
{
    ServerFixture::writeSettings(QString(), QString(), BroadcastIp, {});
    // A temporary QSettings clears the whole store, so the form starts with nothing.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, ServerSettings::Organisation,
              ServerSettings::Application)
        .clear();
    QVERIFY(m_server->engine->needsCommsSettings());
    // Only port "1" opens, so the list marks port 2 with " x".
    FakeProbe probe({QStringLiteral("1")});
    CommsForm form(m_server->engine.get(), &probe);
    // The probe used port objects of its own: the live link is still open.
    QVERIFY(m_server->port.isOpen());
    QCOMPARE(child<QComboBox>(&form, "com1baudcombo")->currentText(), QStringLiteral("9600"));
    QCOMPARE(child<QComboBox>(&form, "ComPortCombo")->itemText(0), QStringLiteral("1"));
    QCOMPARE(child<QComboBox>(&form, "ComPortCombo")->itemText(1), QStringLiteral("2 x"));
    // Building the form writes the defaults it shows, including the primary role.
    QCOMPARE(storedValue(QStringLiteral("Comms/ComPort")), QStringLiteral("1"));
    QCOMPARE(storedValue(QStringLiteral("Comms/Baud")), QStringLiteral("9600"));
    QCOMPARE(storedValue(QStringLiteral("Comms/Databits")), QStringLiteral("8"));
    QCOMPARE(storedValue(QStringLiteral("Comms/Parity")), QStringLiteral("none"));
    QCOMPARE(storedValue(QStringLiteral("Comms/StopBits")), QStringLiteral("1"));
    QCOMPARE(storedValue(QStringLiteral("ServerType/Primary")), QStringLiteral("True"));
    QCOMPARE(storedValue(QStringLiteral("ServerType/Secondary")), QStringLiteral("False"));
    // Those writes are enough for the engine to stop asking for comms settings.
    QVERIFY(!m_server->engine->needsCommsSettings());
    QCOMPARE(m_messages, QStringList{});
}

void TestServerConsole::commsFormFirstUseWithoutPort()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, ServerSettings::Organisation,
              ServerSettings::Application)
        .clear();
    FakeProbe probe({});
    CommsForm form(m_server->engine.get(), &probe);
    // With no openable port, port 1 is offered marked " x" and the form says so once.
    QCOMPARE(child<QComboBox>(&form, "ComPortCombo")->currentText(), QStringLiteral("1 x"));
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().startsWith(
        QStringLiteral("This com port does not appear to be available for use.\n")));
    // The USB defaults are written even though no port or baud is stored.
    QCOMPARE(storedValue(QStringLiteral("Comms/useUSB")), QStringLiteral("0"));
    QCOMPARE(storedValue(QStringLiteral("Comms/USBDelay")), QStringLiteral("25"));
    QVERIFY(storedValue(QStringLiteral("Comms/ComPort")).isEmpty());
    QVERIFY(storedValue(QStringLiteral("Comms/Baud")).isEmpty());
}

void TestServerConsole::commsFormStoredValues()
{
    // The fixture starts with a stored baud of 14400, which the baud box does not keep.
    loadConsole({{QStringLiteral("Comms/Baud"), QStringLiteral("14400")}});
    if (!m_console)
        return;
    QSettings(QSettings::NativeFormat, QSettings::UserScope, ServerSettings::Organisation,
              ServerSettings::Application)
        .setValue(QStringLiteral("Comms/ComPort"), QStringLiteral("3"));
    FakeProbe probe({QStringLiteral("1")});
    CommsForm form(m_server->engine.get(), &probe);
    QCOMPARE(child<QComboBox>(&form, "com1baudcombo")->currentText(), QStringLiteral("110"));
    QCOMPARE(child<QComboBox>(&form, "ComPortCombo")->currentText(), QStringLiteral("3 x"));
    QCOMPARE(child<QComboBox>(&form, "LocalIPCombo")->currentText(), ServerIp);
    // Saving with a port that cannot open fails with one message and leaves the stored port as it
    // was.
    QVERIFY(!form.SaveCommsSettings());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(storedValue(QStringLiteral("Comms/ComPort")), QStringLiteral("3"));
}

void TestServerConsole::commsFormSecondaryRole()
{
    // A device path stored in place of a number is offered as it stands; the live port counts
    // as available without being probed.
    FakeProbe probe({});
    m_console->setPortProbe(std::make_unique<FakeProbe>(QStringList{}));
    m_console->showCommsForm();
    CommsForm *form = m_console->commsForm();
    auto *ports = child<QComboBox>(form, "ComPortCombo");
    // The live port's device path is shown as it stands.
    QCOMPARE(ports->currentText(), m_server->bus.slavePath());
    QTest::mouseClick(child<QRadioButton>(form, "SecondaryServerOption"), Qt::LeftButton);
    // The role changes in the engine at once; the ports change only when exit reopens the link.
    QCOMPARE(m_server->engine->serverType(), QStringLiteral("Secondary"));
    QCOMPARE(m_server->engine->portsUsed(), QStringLiteral("1000, 1001")); // until the link reopens
    QTest::mouseClick(child<QPushButton>(form, "exitbutton"), Qt::LeftButton);
    QCOMPARE(storedValue(QStringLiteral("ServerType/Primary")), QStringLiteral("False"));
    QCOMPARE(storedValue(QStringLiteral("ServerType/Secondary")), QStringLiteral("True"));
    QCOMPARE(m_server->engine->portsUsed(), QStringLiteral("1002, 1003"));
    QCOMPARE(child<QLabel>(m_console.get(), "IPPortsUsedLabel")->text(), QStringLiteral("1002, 1003"));
    QCOMPARE(child<QLabel>(m_console.get(), "ServerTypeLabel")->text(), QStringLiteral("Secondary"));
    // Reopening for the new role leaves the live port open.
    QVERIFY(m_server->port.isOpen());
    QCOMPARE(m_messages, QStringList{});
}

void TestServerConsole::usbDelayBoxIsClamped()
{
    FakeProbe probe({});
    CommsForm form(m_server->engine.get(), &probe);
    auto *box = child<QLineEdit>(&form, "USBDelayTextBox");
    auto *usb = child<QCheckBox>(&form, "UseUSBCheck");
    form.show();
    // The delay box shows only while USB is checked.
    QVERIFY(!box->isVisible());
    usb->setChecked(true);
    QVERIFY(box->isVisible());
    // Each pair is typed text and the text after losing focus; the delay is clamped to 5..99.
    for (const auto &[typed, shown] : {std::pair{"150", "99"}, std::pair{"2", "5"}, std::pair{"40", "40"}}) {
        box->setText(QLatin1String(typed));
        form.USBDelayTextBox_LostFocus();
        QCOMPARE(box->text(), QLatin1String(shown));
    }
}

void TestServerConsole::aboutStripScrolls()
{
    AboutForm about;
    QCOMPARE(child<QLabel>(&about, "versionlabel")->text(), QStringLiteral("v6.500  build 50"));
    // The strip starts at 6500 and moves 5 to the left on each tick.
    QCOMPARE(about.stripLeft(), 6500);
    about.Timer1_Timer();
    QCOMPARE(about.stripLeft(), 6495);
    // 500 twips a second: from 6500 the strip of 14,985 twips has left the window after about
    // 43 s (4,297 steps of 5 twips), and the next step starts it at 6500 again.
    int ticks = 1;
    // The cap of 10,000 ends the loop even if the strip never returns to 6500.
    while (about.stripLeft() != 6500 && ticks < 10000) {
        about.Timer1_Timer();
        ++ticks;
    }
    // 6500 - 5 × 4297 = -14,985, the strip's full width past the edge; the 4,298th tick puts it
    // back at 6500.
    QCOMPARE(ticks, 4298);
}

void TestServerConsole::gridShowsWholeRowsAtStartUpSize()
{
    MonitorLog *monitor = m_server->engine->monitor();
    // Thirty identical rows, so the last row has the widest data the grid must fit.
    const QByteArray p = VelonPacket::logical(5, 2, VelonPacket::SelectPreset, 0, 0);
    for (int i = 0; i < 30; ++i)
        monitor->add(MonitorLog::TypeSerial, VelonPacket::trimmedText(p),
                     QDateTime(QDate(2026, 12, 28), QTime(23, 58, 59)), QStringLiteral("Com Port"));
    auto *grid = child<QTableView>(m_console.get(), "FlexGrid");
    QTRY_COMPARE(grid->model()->rowCount(), monitor->rowCount());
    // Lets layout and column sizing finish before widths are measured.
    QApplication::processEvents();
    // A screenshot for a person to look at, when asked for.
    if (const QString dir = qEnvironmentVariable("VANTOREL_SCREENSHOT_DIR"); !dir.isEmpty())
        m_console->grab().save(dir + QStringLiteral("/vantorelserver-console.png"));
    // The viewport at start-up size must show at least ten whole rows.
    const int rowHeight = grid->verticalHeader()->defaultSectionSize();
    QVERIFY2(grid->viewport()->height() >= 10 * rowHeight,
             qPrintable(QString::number(grid->viewport()->height())));
    const QFontMetrics metrics(grid->font());
    // The margin is twice the focus frame's margin plus 8 pixels, so the data and time columns fit
    // their text without cutting it.
    const int margin = 2 * grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 8;
    const MonitorLog::Row &row = monitor->rows().last();
    QVERIFY(grid->columnWidth(3) >= metrics.horizontalAdvance(row.data) + margin);
    QVERIFY(grid->columnWidth(4) >= metrics.horizontalAdvance(row.dateTime) + margin);
}

void TestServerConsole::longPortNameKeepsTheWindowSize()
{
    // A port named by a path of a thousand characters (a link to the bus), about as long as the
    // settings file may make it: the details show it cut, whole in the tool tip, and the window
    // (and the image it is painted into) keeps its size.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString folder = dir.path();
    // Adds 200-character folders until the path is at least 800 characters long, creating each
    // level.
    while (folder.size() < 800) {
        folder += QLatin1Char('/') + QString(200, QLatin1Char('d'));
        QVERIFY(QDir().mkpath(folder));
    }
    // The padding makes the link path exactly 1000 characters: folder, one slash, then 1000 -
    // folder size - 1 characters.
    const QString link = folder + QLatin1Char('/') + QString(1000 - folder.size() - 1, QLatin1Char('p'));
    // The link points at the bus's slave end, so opening it opens the real test bus.
    QVERIFY(QFile::link(m_server->bus.slavePath(), link));
    const QSize before = m_console->size();
    // Stores the long path as the port, and OpenComms reopens the link from the settings.
    m_server->engine->settings().setValue(QStringLiteral("Comms"), QStringLiteral("ComPort"), link);
    m_console->OpenComms();
    QCOMPARE(m_messages, QStringList{});
    QVERIFY(m_server->port.isOpen());
    QCOMPARE(m_server->engine->serialPortInUse(), link);

    auto *label = child<QLabel>(m_console.get(), "SerialPortinUseLabel");
    // The label shows the path shortened to fewer than 100 characters; its tool tip keeps it
    // whole.
    QVERIFY(label->text().size() < 100);
    QCOMPARE(label->toolTip(), link);
    QApplication::processEvents();
    // Neither the size hint nor the window may grow to fit the long name.
    QVERIFY2(m_console->minimumSizeHint().width() <= before.width(),
             qPrintable(QString::number(m_console->minimumSizeHint().width())));
    QCOMPARE(m_console->size(), before);
}

QTEST_MAIN(TestServerConsole)
#include "tst_serverconsole.moc"
