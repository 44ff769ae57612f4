/*
 * Builds the environment for the control window tests in a fixed order: site, configuration
 * database, bus simulator, bus link, serial port, then the services. Any failure records m_error
 * and returns early, leaving m_ready false, so tests must check isReady() first. Both send paths
 * record each packet's trimmed text before passing it to the link. The monitor and wait callbacks
 * fill lines and waits, which tests inspect afterwards. The destructor tears down in reverse and
 * clears the settings store.
 */
#include "controlfixture.h"

#include "configdatabase.h"
#include "datetext.h"
#include "velonpacket.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

ControlFixture::ControlFixture(QMessageBox::StandardButton answer)
    : boxes(answer), m_site(std::make_unique<ConfigSite>()), m_bus(std::make_unique<BusSimProcess>())
{
    // A fixed English (UK) locale keeps date text the same on every machine.
    DateText::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    if (!m_site->isReady()) {
        m_error = m_site->error();
        return;
    }
    if (!ConfigDatabase::openAndUpgrade(&m_error))
        return;
    if (!m_bus->isRunning()) {
        m_error = m_bus->errorText();
        return;
    }
    m_link = std::make_unique<BusLink>();
    m_link->setMonitorSink([this](const MonitorLine &line) { lines << line; });
    m_link->setCriticalMessage([](const QString &text) { MessageBox::critical(text); });
    // Waits pump the event loop instead of sleeping, so the serial port and simulator keep working
    // during a wait.
    m_link->setWait([](int) { QCoreApplication::processEvents(); });
    m_link->setLetEventsRun([] { QCoreApplication::processEvents(); });
    m_link->setBeep([] {});
    SerialSettings serial;
    serial.comPort = m_bus->devicePath();
    serial.releaseRateMs = 80;
    // Opens the link on the simulator's device path, with an 80 ms release rate. Success is
    // checked through the serial port being open.
    m_link->GetCommsMethod(serial);
    if (!m_link->serial().isOpen()) {
        m_error = QStringLiteral("the simulated bus could not be opened");
        return;
    }
    // The lambda reads services.send when it is called, not now. send is assigned just below,
    // before the fixture is ready, so direct control goes through the same recording path.
    m_direct = std::make_unique<DirectControl>([this](const QByteArray &packet) { services.send(packet); });

    services.send = [this](const QByteArray &packet) {
        m_sent << VelonPacket::trimmedText(packet);
        m_link->sendRS232(packet);
    };
    services.sendNewest = [this](const QByteArray &packet) {
        m_sent << VelonPacket::trimmedText(packet);
        m_link->sendNewest(packet);
    };
    services.state = &m_link->state();
    services.decoder = &m_link->decoder();
    services.directControl = m_direct.get();
    services.settings = &settings;
    services.monitor = [this](const MonitorLine &line) { lines << line; };
    // Each requested wait is recorded in milliseconds, then events are processed once.
    services.wait = [this](int ms) {
        waits << ms;
        QCoreApplication::processEvents();
    };
    m_ready = true;
}

ControlFixture::~ControlFixture()
{
    // The link is reset before the bus, so the port closes before the simulator stops.
    m_link.reset();
    m_bus.reset();
    ConfigDatabase::close();
    // Clears the settings the tests wrote to the client's store, so the next fixture starts empty.
    QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")).clear();
    DateText::resetLocale();
}

QStringList ControlFixture::sentWithOpcode(quint8 opcode) const
{
    // Two upper-case hex digits, padded with zero: opcode 10 gives "0A". The code is compared with
    // the two characters at offset 9 of each sent text.
    const QString code = QStringLiteral("%1").arg(opcode, 2, 16, QLatin1Char('0')).toUpper();
    QStringList result;
    for (const QString &text : m_sent)
        if (text.mid(9, 2) == code)
            result << text;
    return result;
}

int ControlFixture::heard(const QByteArray &packet) const
{
    // Counts inbound entries in the simulator's log: "in" and five spaces, followed by the
    // packet's trimmed text.
    return int(m_bus->logText().count(QStringLiteral("in     ") + VelonPacket::trimmedText(packet)));
}

int ControlFixture::monitorLines(const QString &comment) const
{
    int n = 0;
    for (const MonitorLine &line : lines)
        if (line.comments == comment)
            ++n;
    return n;
}

bool ControlFixture::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(ConfigDatabase::db());
    query.prepare(sql);
    // Values bind positionally, in list order, to the ? placeholders.
    for (const QVariant &v : values)
        query.addBindValue(v);
    if (query.exec())
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    return false;
}

bool ControlFixture::waitForQuietLine(int timeoutMs)
{
    // The marker asks area 200 for its current preset.
    const QString marker =
        VelonPacket::trimmedText(VelonPacket::logical(200, 0, VelonPacket::AskCurrentPreset, 0, 0));
    const auto markersHeard = [&] {
        int n = 0;
        for (const MonitorLine &line : std::as_const(lines))
            n += line.hexstring == marker ? 1 : 0;
        return n;
    };
    // A packet still in the link's outbox would reach the bus behind the marker: the outbox is
    // emptied first (each packet written and echoed, so the bus has heard it).
    if (!QTest::qWaitFor([this] { return m_link->serial().outbox().isEmpty(); }, timeoutMs))
        return false;
    // Markers heard earlier are counted first, so only a new marker ends the wait.
    const int before = markersHeard();
    // Returns false if the marker text does not convert to bytes or the simulator refuses the
    // injection.
    if (!m_bus->inject(*VelonPacket::bytesFromText(marker)))
        return false;
    return QTest::qWaitFor([&] { return markersHeard() > before; }, timeoutMs);
}
