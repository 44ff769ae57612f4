/*
 * Plays sound files for macros through one QMediaPlayer that is built on the first sound. play
 * checks the file first, then makePlayer runs the back-end check and builds the audio output and
 * player. Any failure goes to the problem report rather than stopping the macro.
 */
#include "mediasoundplayer.h"

#include "soundbackendcheck.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

MediaSoundPlayer::MediaSoundPlayer() = default;

MediaSoundPlayer::~MediaSoundPlayer()
{
    if (m_player)
        m_player->stop();
}

bool MediaSoundPlayer::makePlayer()
{
    // Once made, the player is kept and reused for every later sound.
    if (m_player)
        return true;
    // A failed check is remembered, so later sounds report the same reason without checking again.
    if (!m_backendProblem.isEmpty())
        return false;
    m_backendProblem = SoundBackendCheck::problem();
    if (!m_backendProblem.isEmpty())
        return false;
    m_output = std::make_unique<QAudioOutput>();
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setAudioOutput(m_output.get());
    // Playback errors arrive later from the player, so the report names m_path, the last sound
    // started. An empty error text becomes a fixed sentence.
    QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, m_player.get(),
                     [this](QMediaPlayer::Error error, const QString &text) {
                         if (error != QMediaPlayer::NoError)
                             reportProblem(m_path,
                                           text.isEmpty() ? QStringLiteral("the player failed") : text);
                     });
    return true;
}

void MediaSoundPlayer::play(const QString &path)
{
    // Stopping comes first, so an empty path or a file that fails the checks below still silences
    // the previous sound.
    if (m_player)
        m_player->stop();
    if (path.isEmpty())
        return;
    const QFileInfo file(path);
    // The file is checked before makePlayer, so a missing file never starts the multimedia back
    // end.
    if (!file.isFile() || !file.isReadable()) {
        reportProblem(path, file.exists() ? QStringLiteral("the file cannot be read")
                                          : QStringLiteral("the file does not exist"));
        return;
    }
    if (!makePlayer()) {
        reportProblem(path, m_backendProblem);
        return;
    }
    m_path = path;
    m_player->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    m_player->play();
}
