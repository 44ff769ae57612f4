#pragma once

#include "soundplayer.h"

#include <memory>

class QAudioOutput;
class QMediaPlayer;

// The sound player on QtMultimedia. The player and its audio output are made on the first sound,
// so a client whose macros play nothing never starts the multimedia back end.
class MediaSoundPlayer : public SoundPlayer
{
public:
    MediaSoundPlayer();
    ~MediaSoundPlayer() override;

    void play(const QString &path) override;

private:
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
};
