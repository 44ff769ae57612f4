/*
 * Decides once per run whether a media player can be built. Under the FFmpeg back end it needs an
 * audio output device. Otherwise every element in PlayerElements must be found in a GStreamer
 * library loaded at run time.
 */
#include "soundbackendcheck.h"

#include <QAudioDevice>
#include <QLibrary>
#include <QMediaDevices>

const QStringList SoundBackendCheck::PlayerElements{
    QStringLiteral("playbin"),       QStringLiteral("queue"),  QStringLiteral("audioconvert"),
    QStringLiteral("audioresample"), QStringLiteral("volume"), QStringLiteral("autoaudiosink"),
    QStringLiteral("wavparse"),
};

namespace {
// GStreamer's C entry points, loaded at run time so that the client does not link GStreamer.
using InitCheck = int (*)(int *, char ***, void **);
using FactoryFind = void *(*)(const char *);
using ObjectUnref = void (*)(void *);

QString checkNow()
{
    // Only the value ffmpeg, in any letter case, selects the device check; unset or any other
    // value takes the GStreamer path.
    const QString backend = qEnvironmentVariable("QT_MEDIA_BACKEND").toLower();
    if (backend == QLatin1String("ffmpeg")) {
        if (QMediaDevices::audioOutputs().isEmpty())
            return QStringLiteral("this computer has no audio output device");
        return {};
    }
    const QStringList missing =
        SoundBackendCheck::missingGstreamerElements(SoundBackendCheck::PlayerElements);
    if (!missing.isEmpty()) {
        return QStringLiteral("the media framework lacks the GStreamer elements %1 (install "
                              "gstreamer1.0-plugins-base and gstreamer1.0-plugins-good)")
            .arg(missing.join(QStringLiteral(", ")));
    }
    return {};
}
} // namespace

QString SoundBackendCheck::problem()
{
    // The first call runs the check, and every later call returns the same text, even if the
    // machine changes meanwhile.
    static const QString found = checkNow();
    return found;
}

QStringList SoundBackendCheck::missingGstreamerElements(const QStringList &names)
{
    QLibrary gstreamer(QStringLiteral("gstreamer-1.0"), 0);
    const auto init = reinterpret_cast<InitCheck>(gstreamer.resolve("gst_init_check"));
    const auto find = reinterpret_cast<FactoryFind>(gstreamer.resolve("gst_element_factory_find"));
    const auto unref = reinterpret_cast<ObjectUnref>(gstreamer.resolve("gst_object_unref"));
    // A missing symbol or a failed gst_init_check counts every asked name as missing.
    if (!init || !find || !unref || !init(nullptr, nullptr, nullptr))
        return names;
    QStringList missing;
    for (const QString &name : names) {
        void *factory = find(name.toLatin1().constData());
        // A found factory is a reference that must be released. Only absent names are returned, in
        // the order asked.
        if (factory)
            unref(factory);
        else
            missing << name;
    }
    // GStreamer stays loaded: the media back end uses the same library.
    return missing;
}
