#pragma once

#include <QString>

// A command of the operating system that a setting names (restart, power-off), run with an
// argument list and never through a shell. An empty setting means the fallback command.
class SystemCommand
{
public:
    SystemCommand(const QString &command, const QString &fallback);

    const QString &command() const { return m_command; }
    // Starts the command and returns at once. False, with the reason in *error, when it cannot start.
    bool run(QString *error) const;

private:
    QString m_command;
};
