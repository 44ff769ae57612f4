/*
 * Builds the datagrams the tests send and expect. PinnedStamp fixes the clock and locale so that
 * relay() can predict the server's stamp, rs232() frames a client packet, and relays() keeps only
 * the relays that carry text.
 */
#include "clientdatagrams.h"

#include "datetext.h"
#include "udppeer.h"
#include "velonpacket.h"

namespace ClientDatagrams {

PinnedStamp::PinnedStamp()
    : clock(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)))
{
    DateText::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

PinnedStamp::~PinnedStamp()
{
    DateText::resetLocale();
}

QByteArray relay(const QByteArray &packet, const QString &origin)
{
    const QString text = VelonPacket::trimmedText(packet);
    // The length field is the trimmed text's character count, padded with zeros to four digits. A
    // relay of an empty text therefore begins "RS232:0000:", which is the prefix relays()
    // discards.
    return QStringLiteral("RS232:%1:%2 D: %3 O:%4")
        .arg(text.size(), 4, 10, QLatin1Char('0'))
        .arg(text, Stamp, origin)
        .toLatin1();
}

QByteArray rs232(const QByteArray &packet, const QString &senderIp)
{
    return "RS232:" + packet + "ENDRS232  HOSTNAME:pcENDHOSTNAME  HOSTIP:" + senderIp.toLatin1() + "ENDHOSTIP";
}

QList<QByteArray> relays(UdpPeer &peer)
{
    QList<QByteArray> out;
    for (const QByteArray &d : peer.take()) {
        if (d.startsWith("RS232:") && !d.startsWith("RS232:0000:"))
            out.append(d);
    }
    return out;
}

} // namespace ClientDatagrams
