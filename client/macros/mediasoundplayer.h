#pragma once

#include "soundplayer.h"

#include <memory>

class QAudioOutput;
class QMediaPlayer;

// The sound player on QtMultimedia. The player and its audio output are made on the first sound,
// so a client whose macros play nothing never starts the multimedia back end; and only once the
// back end has been checked, since a back end that lacks its parts crashes the program inside
// the player's construction. A sound that cannot play is reported; the macro goes on.
class MediaSoundPlayer : public SoundPlayer
{
public:
    MediaSoundPlayer();
    ~MediaSoundPlayer() override;

    void play(const QString &path) override;
    // The player once a sound has made one (tests watch its status).
    QMediaPlayer *player() const { return m_player.get(); }

private:
    bool makePlayer();

    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
    QString m_path;           // the sound playing, for the report of a later failure
    QString m_backendProblem; // set once the check has failed: no player is ever made
};
