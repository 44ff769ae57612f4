#pragma once

#include <QString>

// The command that restarts the PC, run with an argument list and never through a shell. It is
// setting RestartCommand of the watchdog's settings store ($XDG_CONFIG_HOME/Vantorel/WatchDog.conf,
// section [WatchDog]); without one it is "systemctl reboot".
class RestartCommand
{
public:
    static inline const QString DefaultCommand = QStringLiteral("systemctl reboot");

    explicit RestartCommand(QString command = DefaultCommand);
    // The command of the settings store.
    static RestartCommand fromSettings();

    const QString &command() const { return m_command; }
    // Starts the command and returns at once. False, with the reason in *error, when it cannot start.
    bool run(QString *error) const;

private:
    QString m_command;
};
