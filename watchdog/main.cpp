#include "settingsvalue.h"
#include "systemcommand.h"
#include "watchdogform.h"
#include "watchdogmessage.h"
#include "watchdogprogram.h"
#include "watchdogserver.h"

#include <QApplication>
#include <QPointer>
#include <QSettings>

#include <cstdio>

// The watchdog program: started by a host (the client) that then connects to its local socket.
// It reads no command line; the restart command comes from its settings store.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vantorel"));
    QCoreApplication::setApplicationName(QStringLiteral("WatchDog"));
    // The warning window may close; the program ends only when its objects say so.
    QApplication::setQuitOnLastWindowClosed(false);

    WatchDogProgram program;
    // RestartCommand of section [WatchDog] in $XDG_CONFIG_HOME/Vantorel/WatchDog.conf.
    const SystemCommand restart(SettingsValue::text(QSettings(), QStringLiteral("WatchDog/RestartCommand")),
                                QStringLiteral("systemctl reboot"));
    program.setRestart([restart](QString *error) { return restart.run(error); });
    QObject::connect(&program, &WatchDogProgram::logLine, [](const QString &text) {
        std::fprintf(stderr, "watchdog: %s\n", qPrintable(text));
        std::fflush(stderr);
    });
    QObject::connect(&program, &WatchDogProgram::titleChanged, &app,
                     [](const QString &title) { QGuiApplication::setApplicationDisplayName(title); });
    QPointer<WatchDogForm> form;
    QObject::connect(&program, &WatchDogProgram::warningRequested, &app, [&form, &program] {
        if (!form)
            form = new WatchDogForm(&program);
        form->showWarning();
    });
    QObject::connect(&program, &WatchDogProgram::ended, &app, [] { QCoreApplication::exit(0); });

    WatchDogServer server(&program);
    QString error;
    if (!server.listen(WatchDogMessage::serverName(), &error)) {
        std::fprintf(stderr, "watchdog: %s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stderr, "watchdog: Listening on %s; restart command: %s\n",
                 qPrintable(WatchDogMessage::serverName()), qPrintable(restart.command()));
    std::fflush(stderr);
    const int exitCode = app.exec();
    delete form;
    return exitCode;
}
