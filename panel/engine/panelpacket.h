#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The packets the light panel builds and the bus reports it reads.
namespace PanelPacket {

// The preset-recall packet of GoAreaPreset for area, preset (1..96) and a fade given as text in
// seconds (empty: 1 s; above 1200: 1200 s). Empty for preset 0, a fade that is not a plain
// non-negative number, or an area or preset the packet cannot carry.
QByteArray presetRecall(int area, int preset, const QString &fade);

// The ask-current-preset packet for area.
QByteArray askCurrentPreset(int area);

struct Report
{
    int area = 0;
    int preset = 0; // 0: the report carries no preset
};

// What a relayed bus line ("RS232:0023:1C 05 00 62 ...") reports of an area's preset: nullopt
// when the line is no relay, too short, not a logical packet, has a wrong checksum or an opcode
// that reports no preset.
std::optional<Report> reportFromRelay(const QByteArray &datagram);

} // namespace PanelPacket
