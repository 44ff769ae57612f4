/*
 * Reads the panel's ini text into PanelSettings through a table of keys. Each line is searched for
 * every key name; up to 20 characters after the name are converted by the key's kind, numbers are
 * checked against the key's range, and the key's store function writes the field. The first bad
 * value stops the reading with an error that names the line. GetParameters() first writes
 * defaultFile() when the file does not exist, then reads it. defaultPath() prefers a file beside
 * the program over one in the user's config folder.
 */
#include "panelsettings.h"

#include "numbertext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <functional>
#include <limits>
#include <optional>

namespace {

enum class Kind
{
    // Blank reads as 0, and the value must start with a number.
    Number,
    // A number that must be written out: blank is no area, and area 0 is every area.
    AreaNumber,
    // The whole trimmed value must parse as a number, so blank is an error; the number is then
    // rounded.
    WholeNumber,
    Time,
    // Blank gives an invalid value and no error.
    OptionalTime,
    // Kept untrimmed; LightPanel trims RemoteHost itself.
    Text,
    Label,
    // Case-insensitive True or False, and blank counts as False.
    Switch
};

struct Range
{
    int lowest;
    int highest;
};

// What the panel can act on: an area byte, a preset of a recall packet (0: none). A number beyond
// these would be cut to a byte on the bus (area 300 is area 44) and reach the wrong lights, so it
// stops the start like a value that is no number at all. A fade has no such limit here: the
// recall sends any fade above 1200 s as 1200 s.
constexpr Range AnyArea{0, 255};
constexpr Range PresetOrNone{0, 96};
// The top of this range, 32767, is the same bound convert() already enforces for every number.
constexpr Range NotNegative{0, std::numeric_limits<qint16>::max()};
constexpr Range FadeSeconds = NotNegative;
constexpr Range Int16{std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()};

struct Key
{
    const char *name;
    Kind kind;
    std::function<void(PanelSettings &, const QVariant &)> store;
    // A key without a range gets the whole int16 range, which the conversion has already enforced.
    Range range = Int16;
};

bool fitsInt16(double v)
{
    return v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max();
}

const QList<Key> &keys()
{
    using S = PanelSettings;
    // Built once, on first use. Each name includes its "=", so a name matches only where a value
    // follows it.
    static const QList<Key> table = {
        {"Area to Control=", Kind::AreaNumber, [](S &s, const QVariant &v) { s.AreaToControl = v.toInt(); },
         AnyArea},
        {"RemoteHost=", Kind::Text, [](S &s, const QVariant &v) { s.RemoteHost = v.toString(); }},
        {"FollowScreenSaver=", Kind::Switch,
         [](S &s, const QVariant &v) { s.FollowScreenSaver = v.toBool(); }},
        {"PowerSaveSuspend=", Kind::WholeNumber,
         [](S &s, const QVariant &v) { s.PowerSaveSuspend = v.toInt(); }, NotNegative},
        {"PowerSavePreset=", Kind::Number, [](S &s, const QVariant &v) { s.PowerSavePreset = v.toInt(); },
         PresetOrNone},
        {"Button1Label=", Kind::Label, [](S &s, const QVariant &v) { s.ButtonLabel[0] = v.toString(); }},
        {"Button2Label=", Kind::Label, [](S &s, const QVariant &v) { s.ButtonLabel[1] = v.toString(); }},
        {"Button3Label=", Kind::Label, [](S &s, const QVariant &v) { s.ButtonLabel[2] = v.toString(); }},
        {"Button4Label=", Kind::Label, [](S &s, const QVariant &v) { s.ButtonLabel[3] = v.toString(); }},
        {"Button1Preset=", Kind::Number, [](S &s, const QVariant &v) { s.ButtonPreset[0] = v.toInt(); },
         PresetOrNone},
        {"Button2Preset=", Kind::Number, [](S &s, const QVariant &v) { s.ButtonPreset[1] = v.toInt(); },
         PresetOrNone},
        {"Button3Preset=", Kind::Number, [](S &s, const QVariant &v) { s.ButtonPreset[2] = v.toInt(); },
         PresetOrNone},
        {"Button4Preset=", Kind::Number, [](S &s, const QVariant &v) { s.ButtonPreset[3] = v.toInt(); },
         PresetOrNone},
        {"IgnorePowerSaveifinPreset=", Kind::Number,
         [](S &s, const QVariant &v) {
             // Each line adds one more preset to ignore, and none are ever removed; values outside
             // 1..255 add nothing.
             const int n = v.toInt();
             if (n > 0 && n < 256)
                 s.IgnorePowerSaveInPreset[std::size_t(n)] = true;
         }},
        {"CleanUpAtThisTime=", Kind::Time, [](S &s, const QVariant &v) { s.CleanUpAtThisTime = v.toTime(); }},
        {"CleanUpPreset=", Kind::WholeNumber, [](S &s, const QVariant &v) { s.CleanUpPreset = v.toInt(); },
         PresetOrNone},
        {"PowerSaveFadeOutTime=", Kind::WholeNumber,
         [](S &s, const QVariant &v) { s.PowerSaveFadeOutTime = v.toInt(); }, FadeSeconds},
        {"PowerSaveFadeInTime=", Kind::WholeNumber,
         [](S &s, const QVariant &v) { s.PowerSaveFadeInTime = v.toInt(); }, FadeSeconds},
        {"ButtonPresetFadeTime=", Kind::WholeNumber,
         [](S &s, const QVariant &v) { s.ButtonPresetFadeTime = v.toInt(); }, FadeSeconds},
        {"CleanUpFadeTime=", Kind::WholeNumber,
         [](S &s, const QVariant &v) { s.CleanUpFadeTime = v.toInt(); }, FadeSeconds},
        {"ShutdownAtThisTime=", Kind::OptionalTime,
         [](S &s, const QVariant &v) {
             // A blank time turns the shutdown off and leaves ShutdownAtThisTime as it was.
             s.ShutdownTimeBlank = !v.isValid();
             if (v.isValid())
                 s.ShutdownAtThisTime = v.toTime();
         }},
        {"ShutdownWarninginSeconds=", Kind::WholeNumber,
         [](S &s, const QVariant &v) { s.ShutdownWarninginSeconds = v.toInt(); }, NotNegative},
        {"WindowsisClosingPreset=", Kind::WholeNumber,
         [](S &s, const QVariant &v) { s.WindowsisClosingPreset = v.toInt(); }, PresetOrNone},
        {"WindowsisClosingFadeTime=", Kind::WholeNumber,
         [](S &s, const QVariant &v) { s.WindowsisClosingFadeTime = v.toInt(); }, FadeSeconds},
        {"BeamtileisStartedPreset=", Kind::WholeNumber,
         [](S &s, const QVariant &v) { s.BeamtileisStartedPreset = v.toInt(); }, PresetOrNone},
        {"BeamtileisStartedFadeTime=", Kind::WholeNumber,
         [](S &s, const QVariant &v) { s.BeamtileisStartedFadeTime = v.toInt(); }, FadeSeconds},
    };
    return table;
}

std::optional<QTime> timeOfDay(const QString &text)
{
    // The hour may have one or two digits and the seconds are optional, so "7:05" and "23:00:30"
    // both read.
    for (const char *format : {"H:mm:ss", "H:mm"}) {
        const QTime t = QTime::fromString(text, QLatin1String(format));
        if (t.isValid())
            return t;
    }
    return std::nullopt;
}

// The value converted by its kind; an invalid QVariant for a blank optional time. Empty *error
// when it converted.
QVariant convert(Kind kind, const QString &value, QString *error)
{
    const QString trimmed = value.trimmed();
    switch (kind) {
    case Kind::AreaNumber:
    case Kind::Number: {
        // A typo such as "abc" would read as 0, and area 0 is the whole building. Blank is
        // allowed where 0 means nothing (a button without a preset, an empty ignore line).
        static const QRegularExpression startsWithNumber(
            QStringLiteral("^[ \\t]*[-+]?[ \\t]*\\.?[ \\t]*[0-9]"));
        // Blank passes for Number but not for AreaNumber. The pattern runs on the untrimmed value
        // and allows spaces around the sign and the point: " - .5" passes and "abc" fails.
        if ((kind == Kind::AreaNumber || !trimmed.isEmpty()) && !startsWithNumber.match(value).hasMatch()) {
            *error = QStringLiteral("type mismatch: not a number");
            return {};
        }
        // The value is rounded before the int16 check, so the check sees the number that is
        // stored.
        const double v = NumberText::roundHalfEven(NumberText::leadingNumber(value));
        if (!fitsInt16(v)) {
            *error = QStringLiteral("overflow");
            return {};
        }
        return int(v);
    }
    case Kind::WholeNumber: {
        bool ok = false;
        const double v = trimmed.toDouble(&ok);
        if (!ok) {
            *error = QStringLiteral("type mismatch: not a number");
            return {};
        }
        if (!fitsInt16(NumberText::roundHalfEven(v))) {
            *error = QStringLiteral("overflow");
            return {};
        }
        return int(NumberText::roundHalfEven(v));
    }
    case Kind::OptionalTime:
        // Returns an invalid value with no error; the store reads that as no shutdown.
        if (trimmed.isEmpty())
            return {};
        [[fallthrough]];
    case Kind::Time: {
        const std::optional<QTime> t = timeOfDay(trimmed);
        if (!t) {
            *error = QStringLiteral("type mismatch: not a time of day such as 23:00");
            return {};
        }
        return *t;
    }
    case Kind::Text:
        // Text is returned untrimmed, spaces included.
        return value;
    case Kind::Label:
        return trimmed;
    case Kind::Switch:
        if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (trimmed.isEmpty() || trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        *error = QStringLiteral("type mismatch: True or False");
        return {};
    }
    return {};
}

QByteArray padded(const char *line, int width)
{
    // Pads with spaces up to width; a longer line is kept whole, not cut.
    return QByteArray(line).leftJustified(width, ' ');
}

} // namespace

QString PanelSettings::defaultPath()
{
    // An existing file beside the program wins. Otherwise the path in the user's config folder is
    // returned whether or not it exists, and GetParameters() creates it.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(FileName);
    if (QFile::exists(beside))
        return beside;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Vantorel/") + FileName);
}

QByteArray PanelSettings::defaultFile()
{
    const QByteArray rule(71, '-');
    const QList<QByteArray> lines = {
        rule,
        "",
        "    NOTE: To set defaults, simply delete this file and re-run",
        "          Beamtile.exe   A new Beamtile.ini will be created.",
        "",
        rule,
        "",
        "",
        "Enter the IP address of the Server",
        "   RemoteHost=192.168.0.2",
        "",
        "",
        "Enter the Corvessa Area Number to control (1 to 255)",
        padded("   Area to Control=1", 37),
        "",
        "",
        "Select True if you wish to Dim lights when ScreenSaver activates (True or False)",
        padded("   FollowScreenSaver=True", 37),
        "",
        "",
        "Enter the Corvessa Preset Number to go to when the screensaver activates (1 to 48, default 3)",
        padded("   PowerSavePreset=3", 37),
        "",
        "Set Fade times in seconds, for fading out and fading back in (max 1200 seconds (20mins))",
        "   PowerSaveFadeOutTime=5",
        "   PowerSaveFadeInTime=1",
        "",
        "",
        "If the user wishes to suspend the ScreenSaver activating PowerSave Mode, the",
        "following value determines the time in minutes that it will suspend it for.",
        padded("   PowerSaveSuspend=30", 37),
        "",
        "",
        "",
        "The Labels for the four buttons (Default On, Mid, Low and Off)",
        padded("   Button1Label=On", 37),
        "   Button2Label=Mid",
        "   Button3Label=Low",
        "   Button4Label=Off",
        "",
        "Enter the Corvessa Presets for each button (default 1,2,3 and 4)",
        padded("   Button1Preset=1", 37),
        "   Button2Preset=2",
        "   Button3Preset=3",
        "   Button4Preset=4",
        "",
        "Set Fade Time for Buttons (max 1200 seconds (20mins))",
        "   ButtonPresetFadeTime=1",
        "",
        "",
        "",
        "If the Area is in any of the following Presets, ignore PowerSave Feature",
        "You can add more lines if you wish",
        padded("   IgnorePowerSaveifinPreset=4", 36),
        padded("   IgnorePowerSaveifinPreset=", 36),
        padded("   IgnorePowerSaveifinPreset=", 36),
        padded("   IgnorePowerSaveifinPreset=", 36),
        "",
        "",
        "The Following three lines allow you to set a time to go to a certain preset",
        "For example, at 11pm turn lights off (preset 4) in case room is left on",
        "The time should be expressed as 24 hour time.  e.g. 23:00",
        "The Fade Time can be set in seconds (max 1200 seconds (20mins))",
        padded("   CleanUpAtThisTime=23:00", 37),
        padded("   CleanUpPreset=4", 37),
        padded("   CleanUpFadeTime=5", 37),
        "",
        "",
        "",
        "The Following two lines allow you to set a time to have this PC perform",
        "a shutdown if you would like it to. The second line is how many seconds",
        "of warning the user will receive before the shutdown commences. We recommend",
        "600seconds (10 mins) to give plenty of time for the user to intervene. ",
        "The PC will not shutdown in certain circumstances such as if an application",
        "prompts you to save your work",
        "The time should be expressed as 24 hour time.  e.g. 23:00",
        "If you don't want the PC to auto-shutdown, simply leave the time clear. ",
        padded("   ShutdownAtThisTime=", 45),
        padded("   ShutdownWarninginSeconds=600", 45),
        "",
        "",
        "",
        "Set the Preset and fade time to go to when the Windows is shut down",
        "   WindowsisClosingPreset=4",
        "   WindowsisClosingFadeTime=5",
        "",
        "",
        "Set the Preset and fade time to go to when Light Panel is First Started",
        "Set this value to 0 if you wish to leave lighting where it is",
        "   BeamtileisStartedPreset=1",
        "   BeamtileisStartedFadeTime=5"};
    QByteArray text;
    // CRLF follows every line, the last one included.
    for (const QByteArray &line : lines)
        text += line + "\r\n";
    return text;
}

bool PanelSettings::GetParameters(const QString &path, QString *error)
{
    if (!QFile::exists(path)) {
        // A failure to create the folder or the file is not reported here; the read below then
        // fails and names the path.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(defaultFile());
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1 could not be read: %2").arg(path, file.errorString());
        return false;
    }
    return read(file.readAll(), error);
}

bool PanelSettings::read(const QByteArray &text, QString *error)
{
    // Split on LF; a trailing CR is dropped below, so CRLF and LF files read alike.
    const QList<QByteArray> lines = text.split('\n');
    for (int number = 0; number < lines.size(); ++number) {
        // Latin-1, so each byte becomes one character.
        QString line = QString::fromLatin1(lines[number]);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString start = line.trimmed();
        // A line is a comment when its first non-blank character is ; or #. Every other line,
        // prose included, is searched for key names.
        if (start.startsWith(QLatin1Char(';')) || start.startsWith(QLatin1Char('#')))
            continue;
        for (const Key &key : keys()) {
            const QString name = QString::fromLatin1(key.name);
            // The name may sit anywhere in the line, in any case, so prose that contains a key
            // name followed by "=" is read as a setting.
            const qsizetype at = line.indexOf(name, 0, Qt::CaseInsensitive);
            if (at < 0)
                continue;
            // Only 20 characters after the name are taken, so a longer value, such as a long host
            // name, is cut.
            const QString value = line.mid(at + name.size(), 20);
            QString why;
            const QVariant converted = convert(key.kind, value, &why);
            const bool isNumber =
                key.kind == Kind::Number || key.kind == Kind::AreaNumber || key.kind == Kind::WholeNumber;
            // Ranges apply only to the number kinds, and only after a conversion without error.
            if (why.isEmpty() && isNumber &&
                (converted.toInt() < key.range.lowest || converted.toInt() > key.range.highest))
                why = QStringLiteral("out of range: from %1 to %2")
                          .arg(key.range.lowest)
                          .arg(key.range.highest);
            if (!why.isEmpty()) {
                *error = QStringLiteral("Beamtile.ini, line %1: \"%2%3\" - %4")
                             .arg(number + 1)
                             .arg(name, value.trimmed(), why);
                return false;
            }
            // Each value is stored as soon as it is read, so on a later error the fields already
            // stored keep their new values.
            key.store(*this, converted);
        }
    }
    // A text with no key at all leaves every field as it was and still returns true.
    return true;
}
