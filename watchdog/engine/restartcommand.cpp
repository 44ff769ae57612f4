/*
 * Holds the restart command line, falling back to the default when blank, and starts it detached
 * as a program plus an argument list split by QProcess, never through a shell.
 */
#include "restartcommand.h"

#include <QProcess>
#include <QSettings>

RestartCommand::RestartCommand(QString command) : m_command(std::move(command).trimmed())
{
    // A setting of only spaces trims to empty and also gets the default.
    if (m_command.isEmpty())
        m_command = DefaultCommand;
}

RestartCommand RestartCommand::fromSettings()
{
    QSettings store(QStringLiteral("Vantorel"), QStringLiteral("WatchDog"));
    return RestartCommand(store.value(QStringLiteral("WatchDog/RestartCommand"), DefaultCommand).toString());
}

bool RestartCommand::run(QString *error) const
{
    QStringList args = QProcess::splitCommand(m_command);
    const QString program = args.isEmpty() ? QString() : args.takeFirst();
    // An empty program name fails the same way as a start that fails.
    if (program.isEmpty() || !QProcess::startDetached(program, args)) {
        if (error)
            *error = QStringLiteral("The restart command could not be started: ") + m_command;
        return false;
    }
    return true;
}
