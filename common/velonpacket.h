#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The 8-byte packet of the lighting bus and everything the suite computes from its bytes.
// A packet travels as a QByteArray holding the raw byte values (0-255, NUL included).
class VelonPacket
{
public:
    static constexpr int Size = 8;
    static constexpr quint8 LogicalStart = 0x1C;
    static constexpr quint8 PhysicalStart = 0x5C;
    static constexpr quint8 Join = 0xFF;
    static constexpr quint8 LightSensorDevice = 0xA5;

    // Logical opcodes the suite sends or decodes.
    enum Opcode : quint8 {
        SavePreset = 0x09,
        ChannelLevelReport = 0x60,
        AskChannelLevel = 0x61,
        CurrentPresetReport = 0x62,
        AskCurrentPreset = 0x63,
        SelectPreset = 0x65,
        SetChannel = 0x71,
        SetChannelFade = 0x72,
        SetChannelOther = 0x73,
    };
    // Physical opcodes (byte 1 = 0x5C).
    enum PhysicalOpcode : quint8 {
        VersionReply = 0x00,
        SensorLevelRequest = 0x09,
        SensorLevelReply = 0x0A,
        BoxStatus = 0x41,
        VersionRequest = 0x80,
        CurrentRequest = 0xA2,
        CurrentReport = 0xA3,
    };

    // Low byte of minus the sum of the first seven bytes (fewer are summed as given).
    static quint8 checksum(const QByteArray &firstSeven);
    // True for eight bytes whose last is the checksum of the first seven.
    static bool isValid(const QByteArray &packet);
    // Seven bytes plus their checksum.
    static QByteArray withChecksum(const QByteArray &firstSeven);
    static QByteArray logical(quint8 area, quint8 data1, quint8 opcode, quint8 data2, quint8 data3,
                              quint8 join = Join);
    // A device message: start byte 0x5C, device code, box, opcode, three data bytes, checksum.
    static QByteArray physical(quint8 device, quint8 box, quint8 opcode, quint8 data1, quint8 data2,
                               quint8 data3);

    // Preset p (1..96) <-> recall opcode and bank. Returns nullopt for presets out of range
    // and for opcodes that are not recall opcodes.
    static std::optional<quint8> recallOpcode(int preset);
    static int presetBank(int preset) { return (preset - 1) / 8; }
    static std::optional<int> presetFromRecall(quint8 opcode, quint8 bank);
    static bool isRecallOpcode(quint8 opcode);

    // Fade of a preset recall: seconds <-> (low byte in byte 3, high byte in byte 5), 0.02 s units;
    // byte 5 counts whole 5.12 s (256 units). A short fade is rounded to the nearest unit (half to
    // even). A longer one carries the remainder after its 5.12 s multiples, truncated, computed in
    // double precision step by step, which gives the bytes this system has always sent: 6 s is 1
    // and 43, because the remainder 0.88 s comes out a hair below 44 units. The macro lines and
    // the light panel both build their recalls here, so a fade gives the same bytes everywhere.
    struct Fade
    {
        quint8 low = 0;
        quint8 high = 0;
    };
    // Which rule 5.1 s itself follows: the macro lines round it (255 units), the light panel takes
    // the remainder (254). Below 5.1 s both round, above it both take the remainder.
    enum class RoundedFades { UpTo5_1, Below5_1 };
    // Negative or not a number: 0. Beyond what the bytes carry (1310.72 s): 255 and 255.
    static Fade fadeBytes(double seconds, RoundedFades rounded = RoundedFades::UpTo5_1);
    static double fadeSeconds(quint8 low, quint8 high);

    // Level byte (255 = off, 1 = full) as the percentage shown to the user.
    static int levelPercent(int level);
    // A percentage (0 off, 100 full) as the level byte: 255 - percent * 255 / 100, rounded half
    // to even (50 % -> 128, 100 % -> 0, 0 % -> 255).
    static int percentLevel(int percent);

    // The packet text: two upper-case hex digits and a blank per byte (trailing blank kept).
    static QString text(const QByteArray &bytes);
    // The same, trailing blanks removed: the form that is logged, compared and used as a key.
    static QString trimmedText(const QByteArray &bytes);

    // The text-to-packet conversion of the custom code sender: the first seven groups of
    // three characters, each one or two hex digits (a missing group reads 0x00), followed by
    // the recomputed checksum. A group that is not one or two hex digits refuses the whole
    // text: nothing is built from it.
    static std::optional<QByteArray> fromText(const QString &packetText);
    // Reads a whole packet text back into bytes (any number of groups), as the receive side
    // needs for relayed lines. Returns nullopt for malformed text.
    static std::optional<QByteArray> bytesFromText(const QString &packetText);
};
