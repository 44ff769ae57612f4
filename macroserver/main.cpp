#include "macrolineloader.h"
#include "taskloomserver.h"

#include <QCoreApplication>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

// taskloom: the macro execution server. The client starts it and talks to it over standard input
// and output; it ends when its standard input closes.
int main(int argc, char *argv[])
{
    // A client that has gone makes writes fail with EPIPE instead of killing the server.
    std::signal(SIGPIPE, SIG_IGN);
    // Standard output belongs to the protocol: keep it for the messages and send anything else that
    // is printed there to standard error.
    const int protocolFd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (protocolFd < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("taskloom"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vantorel"));

    TaskloomServer server(STDIN_FILENO, protocolFd, MacroLineLoader::load);
    QObject::connect(&server, &TaskloomServer::finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    server.start();
    return app.exec();
}
