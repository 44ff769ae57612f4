/*
 * Holds a configured command line, falling back when the setting is blank, and starts it detached
 * without waiting for it to finish.
 */
#include "systemcommand.h"

#include <QProcess>

SystemCommand::SystemCommand(const QString &command, const QString &fallback) : m_command(command.trimmed())
{
    if (m_command.isEmpty())
        m_command = fallback;
}

bool SystemCommand::run(QString *error) const
{
    // splitCommand honours quotes as a shell would, but no shell runs; a blank command yields no
    // program and so fails.
    QStringList args = QProcess::splitCommand(m_command);
    const QString program = args.isEmpty() ? QString() : args.takeFirst();
    if (program.isEmpty() || !QProcess::startDetached(program, args)) {
        if (error)
            *error = QStringLiteral("The command could not be started: ") + m_command;
        return false;
    }
    return true;
}
