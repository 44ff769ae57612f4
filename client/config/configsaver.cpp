/*
 * Carries out the configuration dialog's OK in a fixed order. First refusal and then echoRefusal
 * check the request; the first message found is shown and nothing is written. If every check
 * passes, the server addresses are replaced by their normalised form. The new password, the Config
 * row and the serial or network comms row are then written in one database transaction, which is
 * rolled back on the first failure. Only after the commit do the permissions hook, the local
 * address store and the comms-method hook run, so none of them acts on settings that were not
 * stored.
 */
#include "configsaver.h"

#include "configpassword.h"
#include "daylightsavingsmodule.h"
#include "ipquad.h"
#include "messagebox.h"
#include "numbertext.h"
#include "settingswriter.h"

#include <QSqlError>

const QString ConfigSaver::MismatchMessage =
    QStringLiteral("you have entered a new password but the confirmation is not the same");
const QString ConfigSaver::NoServerMessage =
    QStringLiteral("You need to select an IP address for the Server");
const QString ConfigSaver::NoPortMessage =
    QStringLiteral("You need to select a Serial Com Port on the Comms page");
const QString ConfigSaver::RestartMessage = QStringLiteral("Vantorel needs to be restarted");

// With a USB delay of 50 and a release rate of 40, the delay is not below the rate, so a message
// naming 50 and 40 is returned; a delay of 30 returns empty. A TCP link, a serial link that is not
// USB, or a rate that reads as zero or less always passes.
QString ConfigSaver::echoRefusal(const CommsSettings &comms, const QString &releaseRate)
{
    // In USB mode the port is read only once the line has been quiet for the USB delay: with a
    // delay as long as the release rate, the next write comes before any echo can be read.
    const int delay = NumberText::leadingInt(comms.usbDelay);
    const int rate = NumberText::leadingInt(releaseRate);
    if (comms.useTcp || !comms.usb || rate <= 0 || delay < rate)
        return {};
    return QStringLiteral(
               "The USB delay (%1 ms) must be shorter than the release rate (%2 ms): the bus's echo "
               "of a packet could not be read before the packet is written again")
        .arg(QString::number(delay), QString::number(rate));
}

// The checks run in a fixed order and the first failure wins: mismatch, password rules, missing
// server or port for the chosen link, then address format. So a mismatched password is reported
// even when the server is missing too.
QString ConfigSaver::refusal(const Request &request)
{
    if (request.newPassword != request.confirmPassword)
        return MismatchMessage;
    // An empty new password also goes through acceptableNew; whether an empty one is allowed is
    // decided there.
    if (!ConfigPassword::acceptableNew(request.newPassword))
        return ConfigPassword::InvalidNewMessage;
    const CommsSettings &comms = request.comms;
    if (comms.useTcp && comms.hostname.trimmed().isEmpty())
        return NoServerMessage;
    // An empty stored form of the chosen port is refused in the same way as no port chosen at all.
    if (!comms.useTcp && CommsSettings::storedPort(comms.comport).isEmpty())
        return NoPortMessage;
    if (comms.useTcp) {
        // Only a usable dotted address is stored; anything else would fail at every start.
        if (!IpQuad::check(comms.hostname).valid)
            return IpQuad::InvalidMessage;
        // The secondary server is optional: blank text passes, but any other text must be a valid
        // address.
        if (!comms.secondaryHostname.trimmed().isEmpty() && !IpQuad::check(comms.secondaryHostname).valid)
            return IpQuad::InvalidMessage;
    }
    return {};
}

QString ConfigSaver::unavailableLocalIpMessage(const QString &chosen, const QString &used)
{
    return QStringLiteral("In the Comms Settings the Local IP for this machine is set to  ") + chosen +
           QStringLiteral("  but this address is not available from this machine\r\n\r\n") + used +
           QStringLiteral(" is going to be used instead...");
}

// The chosen address is stored before it is tested, and an empty choice is stored and ends the
// method. A non-empty address that this PC cannot bind is then overwritten with the default local
// address, and the user is told both addresses. A failed store shows its error and stops there.
void ConfigSaver::storeLocalIp(const Request &request, const Hooks &hooks)
{
    const QString chosen = request.localIp.trimmed();
    QString error;
    if (!CommsSettings::setLocalIp(chosen, &error)) {
        MessageBox::critical(QStringLiteral("The Local IP could not be stored: ") + error, hooks.boxParent);
        return;
    }
    if (chosen.isEmpty())
        return;
    // A caller can replace the bind test through the hook; when the hook is unset, the
    // CommsSettings test is used.
    const auto isLocal = hooks.isLocalAddress ? hooks.isLocalAddress : &CommsSettings::isLocalAddress;
    if (isLocal(chosen))
        return;
    const QString used = CommsSettings::defaultLocalAddress();
    if (!CommsSettings::setLocalIp(used, &error)) {
        MessageBox::critical(QStringLiteral("The Local IP could not be stored: ") + error, hooks.boxParent);
        return;
    }
    MessageBox::critical(unavailableLocalIpMessage(chosen, used), hooks.boxParent);
}

// The request is taken by value, so the addresses can be normalised without changing the caller's
// copy.
ConfigSaver::Outcome ConfigSaver::save(const QSqlDatabase &db, const ClientSettings &settings,
                                       Request request, const Hooks &hooks)
{
    QString refused = refusal(request);
    if (refused.isEmpty())
        refused = echoRefusal(request.comms, settings.releaseRate);
    if (!refused.isEmpty()) {
        MessageBox::information(refused, hooks.boxParent);
        return Outcome::Refused;
    }
    if (request.comms.useTcp) {
        // refusal has already accepted both addresses, so their normalised form is what gets
        // stored.
        request.comms.hostname = IpQuad::check(request.comms.hostname).normalised;
        // A secondary address made only of blanks is stored as empty.
        if (!request.comms.secondaryHostname.trimmed().isEmpty())
            request.comms.secondaryHostname = IpQuad::check(request.comms.secondaryHostname).normalised;
        else
            request.comms.secondaryHostname.clear();
    }

    // A non-const handle is needed for transaction and commit; a QSqlDatabase copy refers to the
    // same connection.
    QSqlDatabase database = db;
    QString error;
    // Each later step runs only while stored is still true, so error keeps the text of the first
    // failure.
    bool stored = database.transaction();
    if (!stored)
        error = database.lastError().text();
    // An empty new password leaves the stored password unchanged.
    if (stored && !request.newPassword.isEmpty())
        stored = ConfigPassword::store(database, request.newPassword, &error);
    if (stored)
        stored = SettingsWriter::saveConfig(database, settings, DayLightSavingsModule().GetTimeZoneHours(),
                                            &error);
    if (stored)
        stored = request.comms.useTcp ? request.comms.saveNetwork(database, &error)
                                      : request.comms.saveSerial(database, &error);
    // A failed commit is handled like a failed write: its error is kept and the transaction is
    // rolled back below.
    if (stored && !database.commit()) {
        error = database.lastError().text();
        stored = false;
    }
    if (!stored) {
        database.rollback();
        MessageBox::critical(QStringLiteral("The settings could not be saved: ") + error, hooks.boxParent);
        return Outcome::Failed;
    }

    if (hooks.setPermissions)
        hooks.setPermissions();
    // The local address concerns only the server link. It is stored outside the transaction, so a
    // failure there does not undo the settings already committed.
    if (request.comms.useTcp)
        storeLocalIp(request, hooks);
    if (hooks.getCommsMethod)
        hooks.getCommsMethod();
    return Outcome::Saved;
}
