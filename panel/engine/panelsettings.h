#pragma once

#include <QString>
#include <QStringList>
#include <QTime>
#include <array>

// The light panel's settings, read once at start-up from the plain text file Beamtile.ini
// (written with the defaults and their explanations when it is missing). Every line is searched
// for every key, case-insensitively; the value is the text after the "=", at most 20 characters.
// A line that starts with ";" or "#" is a comment.
class PanelSettings
{
public:
    static inline const QString FileName = QStringLiteral("Beamtile.ini");

    int AreaToControl = 0;
    QString RemoteHost;
    bool FollowScreenSaver = false;
    int PowerSaveSuspend = 0;
    int PowerSavePreset = 0;
    std::array<QString, 4> ButtonLabel{QStringLiteral("On"), QStringLiteral("Mid"), QStringLiteral("Low"),
                                       QStringLiteral("Off")};
    std::array<int, 4> ButtonPreset{0, 0, 0, 0};
    std::array<bool, 256> IgnorePowerSaveInPreset{};
    QTime CleanUpAtThisTime{0, 0, 0};
    int CleanUpPreset = 0;
    int PowerSaveFadeOutTime = 0;
    int PowerSaveFadeInTime = 0;
    int ButtonPresetFadeTime = 0;
    int CleanUpFadeTime = 0;
    QTime ShutdownAtThisTime{0, 0, 0};
    // No daily shutdown: the key is missing or its value is blank.
    bool ShutdownTimeBlank = true;
    int ShutdownWarninginSeconds = 0;
    int WindowsisClosingPreset = 0;
    int WindowsisClosingFadeTime = 0;
    int BeamtileisStartedPreset = 0;
    int BeamtileisStartedFadeTime = 0;

    // Where the file is: beside the program when one is there, else in the panel's configuration
    // folder ($XDG_CONFIG_HOME/Vantorel).
    static QString defaultPath();
    // The lines of a new file, each ending in CR LF.
    static QByteArray defaultFile();

    // Reads path, writing the default file first when it is missing. False, with the line and
    // the reason in *error, when a value does not convert or is out of its key's range (an area
    // beyond 0..255, a preset beyond 0..96, a negative fade or time): the panel must not start
    // then. A fade above 1200 s is kept as written; the recall sends it as 1200 s.
    bool GetParameters(const QString &path, QString *error);
    // Reads the lines of a file's text (no file involved).
    bool read(const QByteArray &text, QString *error);
};
