#include "commssettings.h"

#include "numbertext.h"
#include "singlerowtable.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUdpSocket>

namespace {

QString text(const QSqlRecord &row, const char *column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    return v.isNull() ? QString() : v.toString();
}

bool isTrue(const QSqlRecord &row, const char *column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    return !v.isNull() && v.toDouble() != 0;
}

QSettings clientStore()
{
    return QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
}

} // namespace

const QStringList CommsSettings::BaudRates = {QStringLiteral("115200"), QStringLiteral("57600"),
                                              QStringLiteral("38400"),  QStringLiteral("19200"),
                                              QStringLiteral("9600"),   QStringLiteral("4800"),
                                              QStringLiteral("2400"),   QStringLiteral("1200"),
                                              QStringLiteral("300"),    QStringLiteral("110")};
const QStringList CommsSettings::DataBits = {QStringLiteral("8"), QStringLiteral("7"), QStringLiteral("6"),
                                             QStringLiteral("5"), QStringLiteral("4")};
const QStringList CommsSettings::Parities = {QStringLiteral("even"), QStringLiteral("odd"), QStringLiteral("none"),
                                             QStringLiteral("mark"), QStringLiteral("space")};
const QStringList CommsSettings::StopBits = {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};

bool CommsSettings::load(const QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT * FROM Comms ORDER BY rowid LIMIT 1"))) {
        *error = QStringLiteral("The comms settings cannot be read: ") + query.lastError().text();
        return false;
    }
    if (!query.next())
        return true;
    const QSqlRecord row = query.record();
    useTcp = isTrue(row, "useTCP");
    comport = text(row, "comport");
    baud = text(row, "baud1");
    dataBits = text(row, "databits1");
    parity = text(row, "parity1");
    stopBits = text(row, "stopbits1");
    usb = isTrue(row, "USB");
    usbDelay = text(row, "usbdelay");
    hostname = text(row, "hostname");
    secondaryHostname = text(row, "secondaryhostname");
    return true;
}

QString CommsSettings::storedPort(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('/')))
        return trimmed;
    const int number = NumberText::leadingInt(trimmed);
    return number >= 1 ? QString::number(number) : QString();
}

bool CommsSettings::saveSerial(const QSqlDatabase &db, QString *error)
{
    if (NumberText::leadingNumber(usbDelay) < 1)
        usbDelay = QStringLiteral("25");
    const QString port = storedPort(comport);
    const QVariant portValue = port.startsWith(QLatin1Char('/')) ? QVariant(port) : QVariant(port.toInt());
    return SingleRowTable::write(db, QStringLiteral("Comms"),
                         {QStringLiteral("comport"), QStringLiteral("baud1"), QStringLiteral("databits1"),
                          QStringLiteral("parity1"), QStringLiteral("stopbits1"), QStringLiteral("useTCP"),
                          QStringLiteral("USB"), QStringLiteral("usbdelay")},
                         {portValue, baud, dataBits, parity, stopBits, 0, usb ? 1 : 0,
                          NumberText::leadingInt(usbDelay)},
                         error);
}

bool CommsSettings::saveNetwork(const QSqlDatabase &db, QString *error) const
{
    return SingleRowTable::write(db, QStringLiteral("Comms"),
                         {QStringLiteral("hostname"), QStringLiteral("secondaryhostname"), QStringLiteral("useTCP"),
                          QStringLiteral("comport1"), QStringLiteral("comport2"), QStringLiteral("comport3"),
                          QStringLiteral("comport4")},
                         {hostname, secondaryHostname, 1, 0, 0, 0, 0}, error);
}

QString CommsSettings::localIp()
{
    QSettings store = clientStore();
    store.beginGroup(QStringLiteral("Client"));
    return store.value(QStringLiteral("VTTCPIPLocalIP")).toString();
}

void CommsSettings::setLocalIp(const QString &address)
{
    QSettings store = clientStore();
    store.beginGroup(QStringLiteral("Client"));
    store.setValue(QStringLiteral("VTTCPIPLocalIP"), address);
}

bool CommsSettings::isLocalAddress(const QString &address)
{
    const QHostAddress host(address.trimmed());
    if (host.isNull())
        return false;
    QUdpSocket probe;
    return probe.bind(host, 0);
}

QString CommsSettings::defaultLocalAddress()
{
    const QList<QHostAddress> addresses = QNetworkInterface::allAddresses();
    for (const QHostAddress &a : addresses) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString();
    }
    return QStringLiteral("127.0.0.1");
}
