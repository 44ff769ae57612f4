#pragma once

#include <QString>
#include <QStringList>

// Whether QtMultimedia's back end can make a player on this machine. Qt's GStreamer back end
// links a fixed chain of GStreamer elements when a player is made and crashes when one of them
// is not installed; the FFmpeg back end crashes when a sound starts with no audio device. The
// check finds both before a player exists.
class SoundBackendCheck
{
public:
    // Empty when a player can be made; else why not, in words for the monitor. Checked once.
    static QString problem();
    // The GStreamer elements of names that this machine does not have; every name when
    // GStreamer itself cannot be loaded.
    static QStringList missingGstreamerElements(const QStringList &names);
    // The elements Qt's GStreamer back end builds every player from.
    static const QStringList PlayerElements;
};
