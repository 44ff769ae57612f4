/*
 * Turns one control-channel line into a ControlCommand. The line's whitespace is collapsed, its
 * first word picks the command in any case, and the rest is checked by word count and numeric
 * range. A refused line comes back with only its error text set, either the usage or the reason.
 */
#include "controlcommand.h"

#include "velonpacket.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

// Upper bound for the milliseconds of split and delay.
constexpr int LongestFaultMs = 60000;

ControlCommand invalid(const QString &why)
{
    ControlCommand command;
    command.error = why;
    return command;
}

std::optional<int> number(const QString &text, int low, int high)
{
    bool ok = false;
    // toInt fails on text such as "1.5" or "x"; both bounds are inclusive.
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

ControlCommand parseFault(const QStringList &words)
{
    static const QList<QPair<QString, BusFault::Mode>> modes = {
        {QStringLiteral("none"), BusFault::None},
        {QStringLiteral("noecho"), BusFault::NoEcho},
        {QStringLiteral("split"), BusFault::Split},
        {QStringLiteral("merge"), BusFault::Merge},
        {QStringLiteral("badchecksum"), BusFault::BadChecksum},
        {QStringLiteral("delay"), BusFault::Delay},
    };
    const QString usage = QStringLiteral("usage: fault none|noecho|split [ms]|merge|badchecksum|delay <ms>");
    if (words.size() < 2)
        return invalid(usage);
    ControlCommand command;
    command.kind = ControlCommand::Fault;
    // Mode names match in any case, so "Delay" works like "delay".
    const QString name = words.at(1).toLower();
    const auto it =
        std::find_if(modes.cbegin(), modes.cend(), [&](const auto &m) { return m.first == name; });
    if (it == modes.cend())
        return invalid(usage);
    command.fault.mode = it->second;

    const bool takesMs = it->second == BusFault::Split || it->second == BusFault::Delay;
    const bool needsMs = it->second == BusFault::Delay;
    // split takes 2 or 3 words, delay exactly 3, and every other mode exactly 2, so "fault merge
    // 5" and "fault delay" are refused.
    if (words.size() > (takesMs ? 3 : 2) || (needsMs && words.size() < 3))
        return invalid(usage);
    if (words.size() == 3) {
        const auto ms = number(words.at(2), 0, LongestFaultMs);
        if (!ms)
            return invalid(QStringLiteral("milliseconds must be 0 to %1").arg(LongestFaultMs));
        command.fault.ms = *ms;
    } else if (it->second == BusFault::Split) {
        // "fault split" alone gets the default gap of 50 ms; other modes given without ms keep 0.
        command.fault.ms = BusFault::DefaultSplitGapMs;
    }
    return command;
}

ControlCommand parseInject(const QString &word, const QString &rest)
{
    const auto bytes = VelonPacket::bytesFromText(rest);
    if (!bytes || bytes->isEmpty())
        return invalid(QStringLiteral("usage: %1 <hex bytes, two digits each, blank between>").arg(word));
    ControlCommand command;
    command.kind = word == QLatin1String("inject") ? ControlCommand::Inject : ControlCommand::InjectRaw;
    command.bytes = *bytes;
    // inject-raw takes any non-empty run of bytes, with no length or checksum check.
    if (command.kind == ControlCommand::InjectRaw)
        return command;
    // Seven bytes get their checksum added, eight must already carry the right one, and any other
    // count is refused.
    if (bytes->size() == VelonPacket::Size - 1)
        command.bytes = VelonPacket::withChecksum(*bytes);
    else if (bytes->size() != VelonPacket::Size)
        return invalid(
            QStringLiteral("a packet is 7 bytes (checksum added) or 8; use inject-raw for others"));
    else if (!VelonPacket::isValid(*bytes))
        return invalid(QStringLiteral("wrong checksum: %1 expected")
                           .arg(VelonPacket::trimmedText(VelonPacket::withChecksum(*bytes).right(1))));
    return command;
}

} // namespace

ControlCommand ControlCommand::parse(const QString &line)
{
    const QString simple = line.simplified();
    const QStringList words = simple.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return invalid(QStringLiteral("empty command"));
    const QString word = words.first().toLower();

    if (word == QLatin1String("inject") || word == QLatin1String("inject-raw"))
        return parseInject(word, simple.mid(words.first().size()));
    if (word == QLatin1String("fault"))
        return parseFault(words);
    if (word == QLatin1String("preset")) {
        // preset needs exactly one argument in range, so "preset 0" and "preset 2 3" both get the
        // usage.
        const auto area = words.size() == 2 ? number(words.at(1), 1, 255) : std::nullopt;
        if (!area)
            return invalid(QStringLiteral("usage: preset <area 1-255>"));
        ControlCommand command;
        command.kind = Preset;
        command.area = *area;
        return command;
    }
    if (word == QLatin1String("level")) {
        const auto area = words.size() == 3 ? number(words.at(1), 1, 255) : std::nullopt;
        const auto channel = words.size() == 3 ? number(words.at(2), 1, 256) : std::nullopt;
        if (!area || !channel)
            return invalid(QStringLiteral("usage: level <area 1-255> <channel 1-256>"));
        ControlCommand command;
        command.kind = Level;
        command.area = *area;
        command.channel = *channel;
        return command;
    }
    // quit followed by anything falls through to unknown command.
    if (word == QLatin1String("quit") && words.size() == 1) {
        ControlCommand command;
        command.kind = Quit;
        return command;
    }
    // The unknown word is quoted as typed, not lowercased.
    return invalid(QStringLiteral("unknown command \"%1\"").arg(words.first()));
}
