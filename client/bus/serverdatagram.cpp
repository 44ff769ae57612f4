/*
 * Builds the datagrams the client sends to a server and reads the ones it receives. The senders
 * join tagged fields with two blanks between them. The readers take numbers at fixed offsets or
 * behind tags through numberIn, which clamps them at 0, so a garbled field reads as 0 rather than
 * failing.
 */
#include "serverdatagram.h"

#include "numbertext.h"
#include "taggedfield.h"

namespace ServerDatagram {

namespace {

QByteArray hostFields(const QString &hostName, const QString &address)
{
    return TaggedField::write("HOSTNAME", hostName.toLatin1()) + "  " +
           TaggedField::write("HOSTIP", address.toLatin1());
}

// The number in a piece of text: its leading digits, blanks skipped; 0 without digits.
int numberIn(const QByteArray &piece)
{
    return qMax(0, NumberText::leadingInt(QString::fromLatin1(piece)));
}

int numberBehind(const QByteArray &datagram, const QByteArray &tag, int width)
{
    const qsizetype at = datagram.indexOf(tag);
    // Without the tag the three bytes are read from offset 5. For example, "MAJOR:" at 10 gives
    // offsets 16..18.
    const qsizetype from = at < 0 ? 5 : at + tag.size();
    return numberIn(datagram.mid(from, width));
}

} // namespace

QByteArray poll(const QString &hostName, const QString &address)
{
    return "POLL: " + hostFields(hostName, address);
}

QByteArray versionRequest(const QString &address)
{
    return TaggedField::write("COMMAND", "REQUESTVANTOSERVERVERSION ") + address.toLatin1() + "ENDHOSTIP";
}

QByteArray packet(const QByteArray &packet, const QString &hostName, const QString &address)
{
    return TaggedField::write("RS232", packet) + "  " + hostFields(hostName, address);
}

QByteArray watchdog(const QByteArray &word)
{
    return TaggedField::write("WATCHDOG", word + ' ');
}

bool isVersionReply(const QByteArray &datagram)
{
    return datagram.contains("VANTOSERVERVERSION");
}

Version readVersion(const QByteArray &datagram)
{
    return {numberBehind(datagram, "MAJOR:", 3), numberBehind(datagram, "MINOR:", 3),
            numberBehind(datagram, "BUILD:", 3)};
}

bool isAtLeast(const Version &version, int major, int minor)
{
    // 6.10 against 6.5: the majors are equal and 10 >= 5, so true. 7.0 against 6.5: 7 > 6, so true
    // whatever the minor.
    return version.major != major ? version.major > major : version.minor >= minor;
}

std::optional<AreaStatus> readAreaStatus(const QByteArray &datagram)
{
    const qsizetype presetAt = datagram.indexOf("PRESET:");
    if (!datagram.contains("IS IN PRESET") || presetAt < 0)
        return std::nullopt;
    // "AREA:007 IS IN PRESET:012" reads "007 " from offset 5 and "012" from seven bytes past
    // "PRESET:", giving area 7 and preset 12.
    const AreaStatus status{numberIn(datagram.mid(5, 4)), numberIn(datagram.mid(presetAt + 7, 4))};
    if (status.area > 255 || status.preset > 255)
        return std::nullopt;
    return status;
}

std::optional<QString> readRelayPacketText(const QByteArray &datagram)
{
    if (!datagram.startsWith("RS232:"))
        return std::nullopt;
    const int length = numberIn(datagram.mid(6, 4));
    if (length == 0)
        return std::nullopt;
    // The text begins at offset 11, past "RS232:", the four length digits and a separator. mid
    // stops at the datagram's end if it is shorter than the length.
    return QString::fromLatin1(datagram.mid(11, length));
}

} // namespace ServerDatagram
