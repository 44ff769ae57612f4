/*
 * Turns one received bus line into monitor text and state changes. A Line parses the inbox text,
 * reads eight hex bytes and computes the checksum. decode() then runs the sensor, known-text,
 * logical and physical steps in that order; each fills fields of the shared Line and updates
 * BusState or SensorTable. Afterwards it emits the preset and button checks, hands a MonitorLine
 * to the monitor callback if one is set, and emits the trigger and custom-code checks.
 */
#include "receivedecoder.h"

#include "busstate.h"
#include "clock.h"
#include "inboxline.h"
#include "nametables.h"
#include "physicalpacketcomment.h"
#include "sensorlogwriter.h"
#include "sensortable.h"
#include "velonpacket.h"

#include <array>

namespace {
constexpr int LongestOrigin = 50;

// The two characters at a position read as hex; missing or other characters read 0.
int hexAt(const QString &text, qsizetype pos)
{
    bool ok = false;
    // A group that is cut short or is not hex, such as "G1", reads 0.
    const int value = QStringView(text).mid(pos, 2).toInt(&ok, 16);
    return ok ? value : 0;
}
} // namespace

// The values of one line as the decoding steps read and fill them.
struct ReceiveDecoder::Line
{
    QString h; // packet text, trailing blanks removed
    QString date;
    QString origin;
    PhysicalPacketComment::Bytes b{}; // bytes 1..8 at b[0]..b[7]
    QString computed;                 // checksum of all groups but the last, as two hex digits
    int area = 0;
    int preset = 0;
    int channel = 0;
    int level = 0;
    QString comment;

    explicit Line(const QString &text)
    {
        InboxLine parsed;
        // A line that will not parse is taken as bare packet text, with no date or origin.
        if (InboxLine::parse(text, parsed)) {
            h = parsed.trimmedPacketText();
            date = parsed.dateTime;
            origin = parsed.origin.left(LongestOrigin);
        } else {
            h = InboxLine{text, {}, {}}.trimmedPacketText();
        }
        // Groups sit three characters apart, as in "1C 05 ...", so byte k starts at 3k.
        for (int k = 0; k < 8; ++k)
            b[std::size_t(k)] = hexAt(h, 3 * k);
        int sum = 0;
        // Adds every group but the last. For a 23-character packet the loop stops at pos 18, which
        // leaves the checksum group at 21 out.
        for (qsizetype pos = 0; pos <= h.size() - 4; pos += 3)
            sum += hexAt(h, pos);
        // The negated sum's low byte: a sum of 0x134 gives (-0x134) & 0xFF = 0xCC, so "CC".
        computed = QStringLiteral("%1").arg((-sum) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
        area = b[1];
    }

    // A line of more or fewer bytes than one packet fails every checksum test.
    bool holdsOnePacket() const { return h.size() == 3 * VelonPacket::Size - 1; }
    // The last group is compared case-insensitively with the two computed digits.
    bool checksumHolds() const { return holdsOnePacket() && h.mid(21, 2).toUpper() == computed; }
    bool isValidLogical() const { return h.startsWith(QLatin1String("1C")) && checksumHolds(); }
    bool isSensor() const { return h.startsWith(QLatin1String("5C A5")) && checksumHolds(); }
    bool isPhysical() const
    {
        // Here byte 8 is compared as a number with the checksum, but the line still has to be
        // exactly one packet long.
        return holdsOnePacket() && b[0] == VelonPacket::PhysicalStart && b[7] == computed.toInt(nullptr, 16);
    }
    int opcode() const { return b[3]; }
};

ReceiveDecoder::ReceiveDecoder(BusState &state, const NameTables &names, SensorTable &sensors,
                               SensorLogWriter &sensorLog, QObject *parent)
    : QObject(parent), m_state(state), m_names(names), m_sensors(sensors), m_sensorLog(sensorLog)
{
}

void ReceiveDecoder::decode(const QString &text)
{
    if (text.isEmpty())
        return;
    Line line(text);

    // The tests are independent, so more than one step may run on the same line, and a later step
    // may overwrite an earlier comment.
    if (line.isSensor())
        decodeSensor(line);
    decodeKnownText(line);
    if (line.isValidLogical())
        decodeLogical(line);
    if (line.isPhysical())
        decodePhysical(line);

    // preset stays 0 unless a step found one, so a line without a preset emits no presetHeard.
    if (line.preset >= 1)
        emit presetHeard(line.area, line.preset);
    emit buttonStateCheck(line.area, line.preset, line.h);

    if (m_monitor) {
        m_monitor(MonitorLine{line.origin,
                              line.h,
                              QString(),
                              line.date,
                              line.comment,
                              QString::number(line.area),
                              QString::number(line.preset),
                              QString::number(line.channel),
                              QString::number(VelonPacket::levelPercent(line.level)),
                              {}});
    }

    // A current-preset report states what is already in effect, so it fires no trigger check.
    if (line.preset >= 1 && line.opcode() != VelonPacket::CurrentPresetReport)
        emit areaPresetTriggerCheck(line.area, line.preset);
    emit customCodeCheck(line.h);
}

void ReceiveDecoder::decodeSensor(Line &line)
{
    const int box = line.b[2];
    if (line.opcode() != VelonPacket::SensorLevelReply || !SensorTable::isBox(box))
        return; // a sign-on (0x00) reaches the sensor windows as a device message; box 0 is no sensor
    // Lux is bytes 6 and 7, high byte first: 0x01 0x2C gives 300.
    const int lux = line.b[5] * 256 + line.b[6];
    m_sensors.setSensorLux(box, lux);
    emit sensorLuxHeard(box, lux);
    // Logging needs a callback that is set and returns true at this moment.
    if (m_sensorLogging && m_sensorLogging()) {
        m_sensorLog.append(box, m_sensors.SensorDescription(box), lux, lux * m_sensors.SensorCalibration(box),
                           Clock::now());
    }
}

void ReceiveDecoder::decodeKnownText(Line &line) const
{
    if (line.h == QLatin1String("41")) {
        line.comment = QStringLiteral("Arclen Started!");
    } else if (line.h.size() == 20 && line.h.startsWith(QLatin1String("43"))) {
        // Our own notice only when it is the whole notice this client sent.
        const QString own = m_sessionTag ? VelonPacket::trimmedText(m_sessionTag().toLatin1()) : QString();
        line.comment = (!own.isEmpty() && line.h == own) ? OwnShutdown : OtherShutdown;
    }
}

void ReceiveDecoder::decodeLogical(Line &line)
{
    const int area = line.area;
    const int d1 = line.b[2];
    const int d2 = line.b[4];
    const int opcode = line.opcode();
    const QString areaText = m_names.AreaString(area);

    switch (opcode) {
    case VelonPacket::CurrentPresetReport:
        if (area >= 1) {
            // The report carries the preset minus one, and d1 of 96 or more falls back to preset
            // 1: d1 = 0 gives 1, d1 = 11 gives 12, d1 = 96 gives 1.
            m_state.setAreaPreset(area, d1 + 1 >= 97 ? 1 : d1 + 1);
            line.preset = m_state.AreaPreset(area);
            line.comment = QStringLiteral("area %1 is in preset %2")
                               .arg(areaText, m_names.PresetString(area, line.preset));
        }
        return;
    case VelonPacket::AskCurrentPreset:
        line.comment = QStringLiteral("what preset is area %1 in?").arg(areaText);
        return;
    case VelonPacket::AskChannelLevel:
        if (area >= 1) {
            line.comment = QStringLiteral("What level is Area %1 channel %2?")
                               .arg(areaText, m_names.ChannelString(area, d1 + 1));
        }
        return;
    case VelonPacket::ChannelLevelReport:
    case VelonPacket::SetChannel:
    case VelonPacket::SetChannelFade:
    case VelonPacket::SetChannelOther:
        if (area >= 1) {
            // The channel is d1 + 1; the raw level is stored, and it turns into a percentage only
            // for the text.
            line.channel = d1 + 1;
            line.level = d2;
            m_state.setChannelLevel(area, line.channel, d2);
            const QString percent = QString::number(VelonPacket::levelPercent(d2));
            const QString channelText = m_names.ChannelString(area, line.channel);
            line.comment =
                opcode == VelonPacket::ChannelLevelReport
                    ? QStringLiteral("Area %1 Channel %2 is at %3%").arg(areaText, channelText, percent)
                    : QStringLiteral("Set Area %1 Channel %2 to %3%").arg(areaText, channelText, percent);
            emit channelLevelHeard(area, line.channel, d2, opcode);
        }
        return;
    case VelonPacket::SavePreset:
        // Only named: the devices store their present levels and no area changes preset.
        line.comment = QStringLiteral("Save the levels of area %1 as preset %2")
                           .arg(areaText, m_names.PresetString(area, d1 + 1));
        return;
    case VelonPacket::SelectPreset:
        line.preset = d1 + 1;
        // Area 0 sets every area's preset and leaves the comment empty.
        if (area == 0) {
            m_state.setEveryAreaPreset(line.preset);
        } else {
            m_state.setAreaPreset(area, line.preset);
            line.comment = QStringLiteral("Set area %1 to preset %2")
                               .arg(areaText, m_names.PresetString(area, line.preset));
        }
        return;
    default:
        break;
    }

    // An opcode not matched above may still be a preset recall, derived from the opcode and byte
    // 6. An opcode at or above ChannelLevelReport, no result, or a preset above 255 leaves the
    // line as it is.
    const auto recalled = VelonPacket::presetFromRecall(quint8(opcode), quint8(line.b[5]));
    if (opcode >= VelonPacket::ChannelLevelReport || !recalled || *recalled > 255)
        return;
    line.preset = *recalled;
    if (area == 0) {
        m_state.setEveryAreaPreset(line.preset);
        return;
    }
    m_state.setAreaPreset(area, line.preset);
    line.comment =
        QStringLiteral("Set area %1 to preset %2").arg(areaText, m_names.PresetString(area, line.preset));
}

void ReceiveDecoder::decodePhysical(Line &line)
{
    line.comment = PhysicalPacketComment::of(line.b);
    if (line.opcode() == VelonPacket::VersionReply)
        emit versionReplyHeard(line.b[1], line.b[2], line.b[4], line.b[5]);
    emit physicalPacketHeard(line.h);
}
