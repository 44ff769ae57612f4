#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>

class QUdpSocket;

// One server as the client sees it: the datagram socket at the client port of the server's role,
// the server's address, the reply wait that marks the server down when it leaves a datagram
// unanswered, the light tick that marks it up again after it answered, and what its status
// display shows. Datagrams from any other address are dropped and reported, never read.
class ServerChannel : public QObject
{
    Q_OBJECT

public:
    enum class Role
    {
        Primary,
        Secondary
    };
    enum class Light
    {
        Grey,
        Green,
        Red
    };

    // What the status display of the server shows.
    struct Display
    {
        Light light = Light::Grey;
        QString toolTip;
        bool warningShown = false;
    };

    enum class BindResult
    {
        Bound,
        AlreadyBound,         // a socket keeps its first binding
        AddressNotAvailable,  // the local address is not one of this PC's
        ProtocolNotAvailable, // no IPv4 on this PC
        OtherError,           // see bindError()
    };

    enum class SendResult
    {
        Sent,
        NotAvailable, // the server's host name has no address
        Failed,       // socket not bound, name still being looked up, or the send failed
    };

    static constexpr quint16 PrimaryServerPort = 1000;
    static constexpr quint16 PrimaryClientPort = 1001;
    static constexpr quint16 SecondaryServerPort = 1002;
    static constexpr quint16 SecondaryClientPort = 1003;

    explicit ServerChannel(Role role, QObject *parent = nullptr);
    ~ServerChannel() override;

    Role role() const { return m_role; }
    quint16 serverPort() const;
    quint16 clientPort() const;
    // "Primary Server is Unreachable!" / "Secondary Server is Unreachable!"
    QString warningText() const;

    // The server's host name or address ("" = none configured). A name is looked up without
    // blocking; until it has an address, sends fail and nothing is accepted.
    void setRemoteHost(const QString &host);
    QString remoteHost() const { return m_host; }
    bool isConfigured() const { return !m_host.isEmpty(); }
    QList<QHostAddress> remoteAddresses() const { return m_remote; }

    // Binds the client port at localAddress ("" = any local address). A bound socket stays as it is.
    BindResult bind(const QString &localAddress);
    // Gives up the binding and binds again.
    BindResult rebind(const QString &localAddress);
    QString bindError() const { return m_bindError; }
    bool isBound() const;
    // The address the socket is bound to; fallback when bound to any address (or not bound).
    QString localAddressText(const QString &fallback) const;
    void close();

    SendResult send(const QByteArray &datagram);

    bool isUp() const { return m_up; }
    // The start-up value of the flag; afterwards only the two ticks change it.
    void setUp(bool up) { m_up = up; }
    // A poll or packet went out: the server must answer within the reply wait.
    void armReplyWait();
    // Stops listening for answers to its light: the server will be marked down by the reply wait.
    void stopLight() { lightTimer.stop(); }
    // A server refused for its version: marked down by the reply wait, and what it still sends
    // (a late answer to the last poll, relays) no longer marks it up, until its host is set again.
    void holdDown();
    const Display &display() const { return m_display; }
    QHostAddress lastSender() const { return m_lastSender; }

    void setIntervals(int replyWaitMs, int lightMs);

    // WaitForOKfromServerTimer / WaitForOKfromSecondaryServerTimer: no answer, server down.
    QTimer replyWaitTimer;
    // pulseServerLightTimer / PulseSecondaryServerLightTimer: answered, server up.
    QTimer lightTimer;

signals:
    // A datagram from the server (empty ones included: they too count as an answer).
    void datagramArrived(const QByteArray &datagram);
    // A datagram from an address that is not this server's, dropped unread.
    void strangerDropped(const QHostAddress &sender);
    void displayChanged();

private:
    void readPending();
    void replyWaitTick();
    void lightTick();
    void lookUp();
    bool fromServer(const QHostAddress &sender) const;
    static Light toggled(Light current, Light colour);

    Role m_role;
    QUdpSocket *m_socket;
    QString m_host;
    QList<QHostAddress> m_remote;
    int m_lookupId = -1;
    bool m_lookupFailed = false;
    QString m_bindError;
    QHostAddress m_lastSender;
    bool m_up = false;
    bool m_heldDown = false;
    Display m_display;
};
