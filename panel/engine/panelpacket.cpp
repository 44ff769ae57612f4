/*
 * Builds the panel's outgoing bus packets and parses relayed bus lines; the byte layout, fade
 * bytes, opcodes and checksum checks come from VelonPacket.
 */
#include "panelpacket.h"

#include "velonpacket.h"

QByteArray PanelPacket::presetRecall(int area, int preset, const QString &fade)
{
    // The preset and area are checked before the fade, so an unusable preset or area gives an
    // empty packet whatever the fade.
    if (preset < 1 || preset > 96 || area < 0 || area > 255)
        return {};
    QString text = fade.trimmed();
    if (text.isEmpty())
        text = QStringLiteral("1");
    bool ok = false;
    double f = text.toDouble(&ok);
    if (!ok || f < 0)
        return {};
    if (f > 1200)
        f = 1200;
    // The panel has always sent 5.1 s itself as a remainder (254 units), not rounded (255).
    const VelonPacket::Fade bytes = VelonPacket::fadeBytes(f, VelonPacket::RoundedFades::Below5_1);
    const quint8 opcode = *VelonPacket::recallOpcode(preset);
    return VelonPacket::logical(quint8(area), bytes.low, opcode, bytes.high,
                                quint8(VelonPacket::presetBank(preset)));
}

QByteArray PanelPacket::askCurrentPreset(int area)
{
    return VelonPacket::logical(quint8(area & 0xFF), 0x00, VelonPacket::AskCurrentPreset, 0x00, 0x00);
}

std::optional<PanelPacket::Report> PanelPacket::reportFromRelay(const QByteArray &datagram)
{
    if (!datagram.startsWith("RS232:"))
        return std::nullopt;
    // The four characters after "RS232:" give the length. For "RS232:0023:..." that is 23, so 23
    // characters of byte text are read from offset 11, just after the second colon.
    const int length = QString::fromLatin1(datagram.mid(6, 4)).toInt();
    if (length <= 0)
        return std::nullopt;
    const QString text = QString::fromLatin1(datagram.mid(11, length));
    const std::optional<QByteArray> bytes = VelonPacket::bytesFromText(text);
    if (!bytes || bytes->size() < VelonPacket::Size)
        return std::nullopt;
    const QByteArray packet = bytes->left(VelonPacket::Size);
    if (quint8(packet[0]) != VelonPacket::LogicalStart || !VelonPacket::isValid(packet))
        return std::nullopt;
    const quint8 data1 = quint8(packet[2]);
    const quint8 opcode = quint8(packet[3]);
    Report report{quint8(packet[1]), 0};
    // These opcodes carry the preset less one in the first data byte: data 0x05 means preset 6.
    if (opcode == VelonPacket::CurrentPresetReport || opcode == VelonPacket::SelectPreset)
        report.preset = data1 + 1;
    else if (const std::optional<int> preset = VelonPacket::presetFromRecall(opcode, quint8(packet[5])))
        report.preset = *preset;
    else if (opcode >= 0x04 && opcode <= 0x09)
        report.preset = 0;
    else
        return std::nullopt;
    return report;
}
