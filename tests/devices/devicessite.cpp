/*
 * Sets up the test site that device tests use. When the ConfigSite base is ready, the constructor
 * opens and upgrades the configuration database and wires the BusLink callbacks: monitor lines go
 * to lines, their packet texts go to m_heard, and waits only let Qt events run. startBus writes
 * the building description into the temporary directory, starts the bus simulator with it and
 * opens the link on the simulator's device. The helpers run SQL on the shared connection or on
 * another file.
 */
#include "devicessite.h"

#include "configdatabase.h"
#include "sqlitedatabase.h"
#include "velonpacket.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {
const char *const Building = R"({
  "areas": [ { "area": 1, "channels": 1 } ],
  "devices": [ { "code": 16, "box": 1, "major": 2, "minor": 5 },
               { "code": 16, "box": 2, "major": 2, "minor": 5 },
               { "code": 5, "box": 3, "major": 1, "minor": 10 },
               { "code": 165, "box": 1, "major": 1, "minor": 3 } ],
  "sensors": [ { "box": 1, "lux": 300 }, { "box": 2, "lux": 1200 } ]
})";

// Prepares the statement, binds the values in order and returns the first column of the first row.
// It returns an invalid QVariant both when the query fails (with a warning) and when there is no
// row, so callers cannot tell these two cases apart.
QVariant firstValue(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return {};
    }
    return query.next() ? query.value(0) : QVariant();
}
} // namespace

DevicesSite::DevicesSite()
{
    // Without a ready base site, only its error is copied: m_ready stays false and the link is
    // left without callbacks.
    if (!ConfigSite::isReady()) {
        m_error = ConfigSite::error();
        return;
    }
    m_ready = ConfigDatabase::openAndUpgrade(&m_error);
    m_link.setMonitorSink([this](const MonitorLine &line) {
        lines << line.origin + QLatin1Char('|') + line.comments;
        m_heard << line.hexstring;
    });
    m_link.setCriticalMessage([this](const QString &text) { lines << QStringLiteral("critical|") + text; });
    // The wait callback ignores the requested duration and only processes pending events once.
    m_link.setWait([](int) { QCoreApplication::processEvents(); });
    m_link.setLetEventsRun([] { QCoreApplication::processEvents(); });
    m_link.setBeep([] {});
}

DevicesSite::~DevicesSite()
{
    // The link stops its timers and closes its port before the simulator process is destroyed, and
    // the database is closed last.
    m_link.stopTimers();
    m_link.closePort();
    m_sim.reset();
    ConfigDatabase::close();
}

QSqlDatabase DevicesSite::db() const
{
    return ConfigDatabase::db();
}

bool DevicesSite::startBus()
{
    const QString config = m_dir.filePath(QStringLiteral("building.json"));
    QFile file(config);
    // QFile::write returns -1 on error, which is why the result is checked for a value below zero.
    if (!file.open(QIODevice::WriteOnly) || file.write(Building) < 0) {
        m_error = QStringLiteral("building file not written");
        return false;
    }
    file.close();
    m_sim = std::make_unique<BusSimProcess>(QStringList{QStringLiteral("--config"), config});
    if (!m_sim->isRunning()) {
        m_error = m_sim->errorText();
        return false;
    }
    SerialSettings settings;
    settings.comPort = m_sim->devicePath();
    settings.releaseRateMs = 20;
    m_link.GetCommsMethod(settings);
    if (!m_link.serial().isOpen()) {
        // The link reports through monitor and critical lines, so these are the only account of
        // why the port did not open.
        m_error = QStringLiteral("the simulated bus did not open: ") + lines.join(QLatin1Char('\n'));
        return false;
    }
    return true;
}

bool DevicesSite::exec(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query(db());
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (query.exec())
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    return false;
}

QVariant DevicesSite::value(const QString &sql, const QVariantList &values) const
{
    return firstValue(db(), sql, values);
}

QVariant DevicesSite::valueIn(const QString &path, const QString &sql, const QVariantList &values)
{
    // A separate read-only connection to any file; it is closed when the function returns, and an
    // unopenable file gives an invalid value.
    SqliteDatabase file(path, SqliteDatabase::Mode::ReadOnly);
    if (!file.isOpen())
        return {};
    return firstValue(file.db(), sql, values);
}

bool DevicesSite::waitForQuietLine(int timeoutMs)
{
    const QByteArray packet = VelonPacket::logical(200, 0, VelonPacket::AskCurrentPreset, 0, 0);
    const QString marker = VelonPacket::trimmedText(packet);
    // The marker goes out through the link, behind everything the link has written: a packet
    // the link wrote again because its echo came late may still wait unread on the port when
    // the outbox is empty, and the bus answers it before it echoes the marker.
    if (!m_sim || !QTest::qWaitFor([this] { return m_link.serial().outbox().isEmpty(); }, timeoutMs))
        return false;
    // Earlier markers are counted first, so an old echo is not mistaken for this one; with two
    // markers already heard, the wait ends only when a third arrives.
    const qsizetype before = m_heard.count(marker);
    m_link.sendRS232(packet);
    return QTest::qWaitFor([&] { return m_heard.count(marker) > before; }, timeoutMs);
}
