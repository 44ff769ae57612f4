#include "clientmain.h"
#include "terminationsignals.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vantorel"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantorel"));
    // The client ends through its shutdown sequence only, never because a window was hidden.
    QApplication::setQuitOnLastWindowClosed(false);

    TerminationSignals watcher;
    ClientMain client(&watcher);
    return client.Main();
}
