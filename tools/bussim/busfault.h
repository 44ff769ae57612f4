#pragma once

#include <QString>

// The one line fault the simulated bus is playing, switched by the control channel.
struct BusFault
{
    enum Mode
    {
        None,
        NoEcho,      // packets written to the bus are not echoed
        Split,       // each echo arrives in two writes, ms apart
        Merge,       // each echo is held back and written together with the next packet or reply
        BadChecksum, // each echoed packet carries a wrong checksum byte
        Delay,       // echoes and replies come ms late
    };

    static constexpr int DefaultSplitGapMs = 50;

    Mode mode = None;
    int ms = 0;

    // "none", "split 50", "delay 300", ...: the form the control channel takes and answers.
    QString text() const;

    friend bool operator==(const BusFault &, const BusFault &) = default;
};
