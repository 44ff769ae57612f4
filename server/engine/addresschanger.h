#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class MonitorLog;
class QProcess;

// The remote change of the server PC's address ("MASTERIPCHANGE:"): three seconds after the
// request the address, mask and gateway are set on the configured NetworkManager connection
// (nmcli, run with an argument list: nothing of the datagram reaches a shell) and the PC is
// restarted through the configured restart command. Every step writes a monitor row.
class AddressChanger : public QObject
{
    Q_OBJECT

public:
    static constexpr int FieldWidth = 30;
    static constexpr int DefaultDelay = 3000; // ms: the relayed request has gone out by then

    struct Request
    {
        QString ip;
        QString mask;    // empty: 255.255.255.0
        QString gateway; // empty: left as it is
    };

    AddressChanger(MonitorLog *monitor, QObject *parent = nullptr);

    // Reads the fixed-width fields of an ECHO value that holds "MASTERIPCHANGE:".
    static Request parse(const QByteArray &echoValue);
    // The prefix length of a dotted mask ("255.255.255.0" -> 24); -1 when it is not a mask.
    static int prefixLength(const QString &mask);

    void configure(const QString &connection, const QString &networkCommand, const QString &restartCommand);
    void setDelay(int milliseconds) { m_delay = milliseconds; }

    // Checks the request and, when it is sound, carries it out after the delay.
    void ChangeServerAddress(const QString &ip, const QString &mask, const QString &gateway);

signals:
    // The restart command has been started: the server closes without asking.
    void restartStarted();

private:
    void apply(const QString &ip, int prefix, const QString &gateway);
    void restart();
    void refuse(const QString &why);

    MonitorLog *m_monitor;
    QString m_connection;
    QString m_networkCommand;
    QString m_restartCommand;
    int m_delay = DefaultDelay;
    QProcess *m_process = nullptr;
};
