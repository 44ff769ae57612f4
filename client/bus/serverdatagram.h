#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The texts of the client's side of the server protocol: the datagrams it sends and the readers
// of those it receives. Datagrams are bytes, one character per byte.
namespace ServerDatagram {

inline const QByteArray AreaStatusRequest = QByteArrayLiteral("Area Preset Status Request");

// "POLL: HOSTNAME:" host "ENDHOSTNAME  HOSTIP:" address "ENDHOSTIP"
QByteArray poll(const QString &hostName, const QString &address);
// "COMMAND:REQUESTVANTOSERVERVERSION ENDCOMMAND" address "ENDHOSTIP"
QByteArray versionRequest(const QString &address);
// "RS232:" the packet bytes "ENDRS232  HOSTNAME:" host "ENDHOSTNAME  HOSTIP:" address "ENDHOSTIP"
QByteArray packet(const QByteArray &packet, const QString &hostName, const QString &address);
// "WATCHDOG:" word " ENDWATCHDOG" for RTSON, RTSOFF, DTRON and DTROFF.
QByteArray watchdog(const QByteArray &word);

struct Version
{
    int major = 0;
    int minor = 0;
    int build = 0;
};

bool isVersionReply(const QByteArray &datagram);
// The three numbers behind "MAJOR:", "MINOR:" and "BUILD:" (three characters each); a missing
// tag reads the three characters from the sixth instead.
Version readVersion(const QByteArray &datagram);
// Major and minor compared as whole numbers: 6.10 is newer than 6.5.
bool isAtLeast(const Version &version, int major, int minor);

struct AreaStatus
{
    int area = 0;
    int preset = 0;
};
// "AREA:007 IS IN PRESET:012": area from the sixth character, preset after "PRESET:".
// Nothing when the datagram is no area status reply or a number lies outside 0..255.
std::optional<AreaStatus> readAreaStatus(const QByteArray &datagram);

// The packet text of a relay ("RS232:" + four-digit length + ":" + text + ...), cut to its
// length. Nothing when the datagram is no relay or its length is 0.
std::optional<QString> readRelayPacketText(const QByteArray &datagram);

} // namespace ServerDatagram
