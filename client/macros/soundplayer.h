#pragma once

#include <QString>

// The one media player of the client, shared by every macro: playing a file closes whatever the
// player had open, which stops a sound still playing. Tests put a recorder in its place.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // Closes the open file, opens path and starts playing it without waiting for the end. A file
    // that cannot be opened or played plays nothing and reports nothing.
    virtual void play(const QString &path) = 0;
};
