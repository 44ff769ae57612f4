/*
 * Keeps a remembered yes or no for whether the screen saver is active, fed two ways: the
 * ActiveChanged signal and asynchronous GetActive calls, each of which overwrites m_active.
 * Reading the state sends a new call and returns the value held before it. At most one call is
 * outstanding at a time.
 */
#include "screensaverwatch.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

ScreenSaverWatch::ScreenSaverWatch(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus)
{
    m_bus.connect(Service, Path, Interface, QStringLiteral("ActiveChanged"), this, SLOT(activeChanged(bool)));
    // The first question once the event loop runs, so that whoever listens hears the answer.
    QTimer::singleShot(0, this, &ScreenSaverWatch::ask);
}

bool ScreenSaverWatch::IsScreenSaverRunning()
{
    // The question is only sent here; its reply arrives later, so the value returned is the one
    // from before.
    ask();
    return m_active;
}

void ScreenSaverWatch::activeChanged(bool active)
{
    m_active = active;
}

void ScreenSaverWatch::ask()
{
    // A reply is still pending: no second call, so slow replies do not pile up.
    if (m_asking)
        return;
    if (!m_bus.isConnected()) {
        if (!m_told) {
            m_told = true;
            emit unavailable(QStringLiteral("There is no desktop session bus: power saving is off"));
        }
        return;
    }
    m_asking = true;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("GetActive"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        m_asking = false;
        const QDBusPendingReply<bool> reply = *w;
        if (reply.isError()) {
            m_active = false;
            if (!m_told) {
                m_told = true;
                emit unavailable(QStringLiteral("The screen saver can not be asked (%1): power saving is off")
                                     .arg(reply.error().message()));
            }
            return;
        }
        m_active = reply.value();
    });
}
