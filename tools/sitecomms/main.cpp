// vantorel-sitecomms: puts a site's client into network mode, for the demo and for setting up a
// client PC from a script. It writes what the configuration dialog's Comms page would: the
// server addresses and the network switch in table Comms of the site's configuration database
// (created blank when the site has none), and the local bind address in the per-user store.

#include "configdatabase.h"
#include "ipquad.h"
#include "settingsfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace {

int fail(const QString &text)
{
    std::fprintf(stderr, "vantorel-sitecomms: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vantorel"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantorel"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Sets the client of the site in $VANTOREL_HOME (else ~/.local/share/Vantorel) to reach the bus "
        "through network servers."));
    parser.addHelpOption();
    const QCommandLineOption primary(QStringLiteral("primary"), QStringLiteral("Primary server address."),
                                     QStringLiteral("host"));
    const QCommandLineOption secondary(QStringLiteral("secondary"),
                                       QStringLiteral("Secondary server address."), QStringLiteral("host"));
    const QCommandLineOption localIp(
        QStringLiteral("local-ip"),
        QStringLiteral("Local IPv4 address the client's sockets bind to (default: any)."),
        QStringLiteral("address"));
    parser.addOptions({primary, secondary, localIp});
    parser.process(app);
    if (!parser.isSet(primary))
        return fail(QStringLiteral("--primary is required"));
    // The Comms page's check: a client with an address it refuses would fail at every start.
    const IpQuad::Result primaryAddress = IpQuad::check(parser.value(primary).trimmed());
    if (!primaryAddress.valid)
        return fail(QStringLiteral("--primary %1: %2 (four numbers, the first and last 1 to 254, the others 0 "
                                   "to 254)")
                        .arg(parser.value(primary), IpQuad::InvalidMessage));
    QString secondaryAddress;
    if (!parser.value(secondary).trimmed().isEmpty()) {
        const IpQuad::Result checked = IpQuad::check(parser.value(secondary).trimmed());
        if (!checked.valid)
            return fail(QStringLiteral("--secondary %1: %2 (four numbers, the first and last 1 to 254, the "
                                       "others 0 to 254)")
                            .arg(parser.value(secondary), IpQuad::InvalidMessage));
        secondaryAddress = checked.normalised;
    }
    // An address this PC does not have is the client's to report and replace at its start; text
    // that is no address at all is a typing error, caught here.
    QString bindAddress;
    if (!parser.value(localIp).trimmed().isEmpty()) {
        const IpQuad::Result checked = IpQuad::checkAddress(parser.value(localIp));
        if (!checked.valid)
            return fail(QStringLiteral("--local-ip %1: not an IPv4 address (four numbers 0 to 255 joined by "
                                       "dots)")
                            .arg(parser.value(localIp)));
        bindAddress = checked.normalised;
    }

    const QString file = ConfigDatabase::path();
    QString error;
    if (!QFileInfo::exists(file)) {
        if (!QDir().mkpath(QFileInfo(file).path()) || !ConfigDatabase::createBlank(file, &error))
            return fail(QStringLiteral("cannot create %1: %2").arg(file, error));
    }
    if (!ConfigDatabase::openAndUpgrade(&error))
        return fail(error);
    {
        QSqlQuery update(ConfigDatabase::db());
        update.prepare(QStringLiteral("UPDATE Comms SET useTCP = 1, hostname = ?, secondaryhostname = ?"));
        update.addBindValue(primaryAddress.normalised);
        update.addBindValue(secondaryAddress);
        if (!update.exec())
            return fail(QStringLiteral("cannot write table Comms: ") + update.lastError().text());
    }
    ConfigDatabase::close();

    // Only that line of the user's settings file changes; the rest stays as it was written.
    QSettings store;
    if (!SettingsFile::write(store, {{QStringLiteral("Client/VTTCPIPLocalIP"), bindAddress}}, &error))
        return fail(error);
    std::printf(
        "%s: network mode, primary server %s%s\n", qPrintable(file), qPrintable(primaryAddress.normalised),
        secondaryAddress.isEmpty() ? "" : qPrintable(QStringLiteral(", secondary ") + secondaryAddress));
    return 0;
}
