#pragma once

#include "clientsettings.h"
#include "commssettings.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

class QWidget;

// The configuration dialog's OK, without the dialog: the checks, then the new password, the
// Config row and the comms row in one transaction, the local bind address, the permissions and
// the bus link's reopening, in that order. Nothing is stored when a check fails or a write fails.
class ConfigSaver
{
public:
    static const QString MismatchMessage;
    static const QString NoServerMessage;
    static const QString NoPortMessage;
    static const QString RestartMessage;

    struct Request
    {
        QString newPassword;
        QString confirmPassword;
        CommsSettings comms; // useTcp says which link the page chose
        QString localIp;     // the local address chosen for the server link
    };
    struct Hooks
    {
        std::function<void()> setPermissions;
        std::function<void()> getCommsMethod;
        // Whether this PC can bind to an address; the default tries a socket of its own.
        std::function<bool(const QString &address)> isLocalAddress;
        // The window the refusals and failures open over (the dialog whose OK it is).
        QWidget *boxParent = nullptr;
    };
    enum class Outcome
    {
        Refused, // a check failed; its message has been shown
        Failed,  // a write failed; its message has been shown and nothing was stored
        Saved,
    };

    // The first check that fails, as its message; empty when every check passes.
    static QString refusal(const Request &request);
    // Settings under which the bus's echoes could never be read; empty when they can.
    static QString echoRefusal(const CommsSettings &comms, const QString &releaseRate);

    static Outcome save(const QSqlDatabase &db, const ClientSettings &settings, Request request,
                        const Hooks &hooks);

    // The message when the chosen local address cannot be bound and the default one is used.
    static QString unavailableLocalIpMessage(const QString &chosen, const QString &used);

private:
    static void storeLocalIp(const Request &request, const Hooks &hooks);
};
