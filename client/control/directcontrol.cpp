/*
 * Encodes preset recalls and current-preset requests as logical bus packets and hands them to the
 * sender.
 */
#include "directcontrol.h"

#include "velonpacket.h"

namespace {
constexpr int FadeOneSecond = 50; // 1 s in 0.02 s units
constexpr int HighestPreset = 256 * 8;
} // namespace

void DirectControl::GoAreaPreset(int Area, int Preset) const
{
    if (Preset == 0 || Preset < 0 || Preset > HighestPreset || Area < 0 || Area > 255)
        return;
    // Preset 10 gives recall opcode 2 in bank 1; 2048 gives opcode 8 in bank 255, the highest
    // bank.
    const auto opcode = VelonPacket::recallOpcode((Preset - 1) % 8 + 1);
    m_send(VelonPacket::logical(quint8(Area), FadeOneSecond, *opcode, 0x00, quint8((Preset - 1) / 8)));
}

void DirectControl::AskforCurrentPreset(int Area) const
{
    m_send(VelonPacket::logical(quint8(Area & 0xFF), 0x00, VelonPacket::AskCurrentPreset, 0x00, 0x00));
}
