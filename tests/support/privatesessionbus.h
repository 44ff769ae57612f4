#pragma once

#include <QProcess>
#include <QString>

// A desktop session bus of the test's own: a dbus-daemon started for one test and stopped after
// it, so that services registered by the test never reach the developer's desktop.
//
//     PrivateSessionBus bus;
//     QVERIFY2(bus.isRunning(), qPrintable(bus.errorText()));
//     QDBusConnection c = QDBusConnection::connectToBus(bus.address(), "peer");
class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    bool isRunning() const { return m_process.state() == QProcess::Running && !m_address.isEmpty(); }
    QString address() const { return m_address; }
    QString errorText() const { return m_error; }

private:
    QProcess m_process;
    QString m_address;
    QString m_error;
};
