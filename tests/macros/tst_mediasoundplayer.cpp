#include "mediasoundplayer.h"
#include "runtimefixture.h"
#include "soundbackendcheck.h"

#include <QFile>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using Line = MacroFixture::Line;

// The real QtMultimedia player, as the client uses it on a PC that may have no audio device and
// no media plugins: a sound that cannot play is a warning, never the end of the client.
class TestMediaSoundPlayer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A fifth of a second of silence, 8 kHz mono 16-bit PCM.
    QString writeWav(const QString &name)
    {
        const QByteArray samples(3200, '\0');
        QByteArray wav("RIFF");
        const auto put32 = [&wav](quint32 v) {
            char b[4];
            qToLittleEndian(v, b);
            wav.append(b, 4);
        };
        const auto put16 = [&wav](quint16 v) {
            char b[2];
            qToLittleEndian(v, b);
            wav.append(b, 2);
        };
        put32(quint32(36 + samples.size()));
        wav.append("WAVEfmt ");
        put32(16);
        put16(1);     // PCM
        put16(1);     // mono
        put32(8000);  // samples a second
        put32(16000); // bytes a second
        put16(2);     // block
        put16(16);    // bits
        wav.append("data");
        put32(quint32(samples.size()));
        wav.append(samples);
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size())
            return {};
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void realWavPlaysToItsEndOrIsReported()
    {
        const QString wav = writeWav(QStringLiteral("chime.wav"));
        QVERIFY(!wav.isEmpty());
        QStringList problems;
        MediaSoundPlayer player;
        player.setProblemReport(
            [&](const QString &path, const QString &why) { problems << path + ": " + why; });
        player.play(wav);
        if (!SoundBackendCheck::problem().isEmpty()) {
            // A machine without the media plugins: reported, and no player was made to crash.
            QVERIFY(player.player() == nullptr);
            QCOMPARE(problems.size(), 1);
            QSKIP(qPrintable(SoundBackendCheck::problem()));
        }
        QVERIFY(player.player());
        // With or without an audio device the sound ends, or says why it cannot play.
        QTRY_VERIFY_WITH_TIMEOUT(
            player.player()->mediaStatus() == QMediaPlayer::EndOfMedia || !problems.isEmpty(), 10000);
        // A second sound on the same player cuts the first off and plays too.
        player.play(wav);
        QTRY_VERIFY_WITH_TIMEOUT(
            player.player()->mediaStatus() == QMediaPlayer::EndOfMedia || !problems.isEmpty(), 10000);
    }

    void missingOrUnreadableFileIsReported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << "nothere.wav"
                                 << "the file does not exist";
        QTest::newRow("a folder") << "folder.wav"
                                  << "the file cannot be read";
    }

    void missingOrUnreadableFileIsReported()
    {
        QFETCH(QString, name);
        QFETCH(QString, why);
        QDir(m_dir.path()).mkdir(QStringLiteral("folder.wav"));
        QStringList problems;
        MediaSoundPlayer player;
        player.setProblemReport(
            [&](const QString &path, const QString &reason) { problems << path + ": " + reason; });
        player.play(m_dir.filePath(name));
        QCOMPARE(problems, QStringList{m_dir.filePath(name) + ": " + why});
    }

    void gstreamerCheckNamesWhatIsMissing()
    {
        const QStringList missing = SoundBackendCheck::missingGstreamerElements(
            {QStringLiteral("queue"), QStringLiteral("no-such-element-vantorel")});
        QVERIFY(missing.contains(QStringLiteral("no-such-element-vantorel")));
    }

    // Through the runtime with the real player: the sound line warns and the macro goes on.
    void macroGoesOnPastASoundThatCannotPlay()
    {
        RuntimeFixture f;
        QVERIFY2(f.isValid(), qPrintable(f.error()));
        f.runtime().setSoundPlayer(std::make_unique<MediaSoundPlayer>());
        Line sound;
        sound.wavFile = m_dir.filePath(QStringLiteral("gone.wav"));
        const QByteArray preset = MacroFixture::packet(5, 13);
        QVERIFY(f.db().addMacro(QStringLiteral("Chime"), {sound, MacroFixture::packetLine(preset)}));
        f.runtime().RunMacro(QStringLiteral("Chime"));
        QTRY_VERIFY_WITH_TIMEOUT(f.lines.contains(QStringLiteral("System|Chime|Macro Ended !")), 10000);
        QCOMPARE(f.packets, QList<QByteArray>{preset});
        const QString warning =
            QStringLiteral("Warning **||The sound %1 could not be played: the file does not exist")
                .arg(sound.wavFile);
        QVERIFY2(f.lines.contains(warning), qPrintable(f.lines.join('\n')));
    }
};

QTEST_MAIN(TestMediaSoundPlayer)
#include "tst_mediasoundplayer.moc"
