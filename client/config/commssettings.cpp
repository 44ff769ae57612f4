/*
 * Holds the values of the Comms row as text and flags, reads them through
 * ClientSettings::loadComms, and writes either the serial or the network columns with
 * SingleRowTable, each save setting useTCP for its own link. The local bind address lives in the
 * per-user QSettings store under Client/VTTCPIPLocalIP instead. The static helpers normalise a
 * port text and probe this PC's addresses with QHostAddress, QNetworkInterface and a throwaway UDP
 * socket.
 */
#include "commssettings.h"

#include "settingsvalue.h"

#include "clientsettings.h"
#include "numbertext.h"
#include "settingsfile.h"
#include "singlerowtable.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QSettings>
#include <QUdpSocket>

namespace {

QSettings clientStore()
{
    // The organisation and application names are the same string; the configuration dialog's
    // allowed-numbers box opens a QSettings with these names too.
    return QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
}

} // namespace

const QStringList CommsSettings::BaudRates = {
    QStringLiteral("115200"), QStringLiteral("57600"), QStringLiteral("38400"), QStringLiteral("19200"),
    QStringLiteral("9600"),   QStringLiteral("4800"),  QStringLiteral("2400"),  QStringLiteral("1200"),
    QStringLiteral("300"),    QStringLiteral("110")};
const QStringList CommsSettings::DataBits = {QStringLiteral("8"), QStringLiteral("7"), QStringLiteral("6"),
                                             QStringLiteral("5"), QStringLiteral("4")};
const QStringList CommsSettings::Parities = {QStringLiteral("even"), QStringLiteral("odd"),
                                             QStringLiteral("none"), QStringLiteral("mark"),
                                             QStringLiteral("space")};
const QStringList CommsSettings::StopBits = {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};

bool CommsSettings::load(const QSqlDatabase &db, QString *error)
{
    // The bus link reads the row the same way when it opens.
    ClientSettings stored;
    // When the read fails, every member keeps its previous value.
    if (!stored.loadComms(db, error))
        return false;
    useTcp = stored.useTcp;
    comport = stored.comPort;
    baud = stored.baud;
    dataBits = stored.dataBits;
    parity = stored.parity;
    stopBits = stored.stopBits;
    usb = stored.usbAdapter;
    usbDelay = stored.usbDelay;
    hostname = stored.primaryServerHost;
    secondaryHostname = stored.secondaryServerHost;
    return true;
}

QString CommsSettings::storedPort(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('/')))
        return trimmed;
    // Example: " 3 " trims to "3" and gives "3"; a text whose leading number is below 1 gives an
    // empty string.
    const int number = NumberText::leadingInt(trimmed);
    return number >= 1 ? QString::number(number) : QString();
}

bool CommsSettings::saveSerial(const QSqlDatabase &db, QString *error)
{
    // The delay is rewritten on the object itself so the caller sees the 25 that gets stored; this
    // is why the method is not const.
    if (NumberText::leadingNumber(usbDelay) < 1)
        usbDelay = QStringLiteral("25");
    const QString port = storedPort(comport);
    // A device path is stored as text and a port number as an integer; an empty port becomes 0.
    const QVariant portValue = port.startsWith(QLatin1Char('/')) ? QVariant(port) : QVariant(port.toInt());
    return SingleRowTable::write(
        db, QStringLiteral("Comms"),
        {QStringLiteral("comport"), QStringLiteral("baud1"), QStringLiteral("databits1"),
         QStringLiteral("parity1"), QStringLiteral("stopbits1"), QStringLiteral("useTCP"),
         QStringLiteral("USB"), QStringLiteral("usbdelay")},
        {portValue, baud, dataBits, parity, stopBits, 0, usb ? 1 : 0, NumberText::leadingInt(usbDelay)},
        error);
}

bool CommsSettings::saveNetwork(const QSqlDatabase &db, QString *error) const
{
    return SingleRowTable::write(db, QStringLiteral("Comms"),
                                 {QStringLiteral("hostname"), QStringLiteral("secondaryhostname"),
                                  QStringLiteral("useTCP"), QStringLiteral("comport1"),
                                  QStringLiteral("comport2"), QStringLiteral("comport3"),
                                  QStringLiteral("comport4")},
                                 {hostname, secondaryHostname, 1, 0, 0, 0, 0}, error);
}

QString CommsSettings::localIp()
{
    QSettings store = clientStore();
    store.beginGroup(QStringLiteral("Client"));
    return SettingsValue::text(store, QStringLiteral("VTTCPIPLocalIP"));
}

bool CommsSettings::setLocalIp(const QString &address, QString *error)
{
    QSettings store = clientStore();
    store.beginGroup(QStringLiteral("Client"));
    return SettingsFile::write(store, {{QStringLiteral("VTTCPIPLocalIP"), address}}, error);
}

bool CommsSettings::isLocalAddress(const QString &address)
{
    // A host name or malformed text gives a null address, so the result is false without any bind
    // being tried.
    const QHostAddress host(address.trimmed());
    if (host.isNull())
        return false;
    QUdpSocket probe;
    // Port 0 lets the system pick any free port. The socket closes when probe goes out of scope,
    // so nothing stays bound.
    return probe.bind(host, 0);
}

QString CommsSettings::defaultLocalAddress()
{
    const QList<QHostAddress> addresses = QNetworkInterface::allAddresses();
    // The first match in the order QNetworkInterface reports the addresses wins.
    for (const QHostAddress &a : addresses) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString();
    }
    return QStringLiteral("127.0.0.1");
}
