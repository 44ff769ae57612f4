#include "monitorlog.h"
#include "serialbusport.h"
#include "serialportmodemlines.h"
#include "serverengine.h"
#include "terminationsignals.h"
#include "vantorelserver.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(ServerSettings::Organisation);
    QCoreApplication::setApplicationName(ServerSettings::Application);
    // The console hides in the notification area: closing other windows must not end the server.
    QApplication::setQuitOnLastWindowClosed(false);

    SerialBusPort port;
    SerialPortModemLines lines(&port);
    ServerEngine engine(&port, &lines);
    engine.monitor()->setErrorStream(stderr);
    VantorelServer console(&engine);
    TerminationSignals shutdown;
    QObject::connect(&shutdown, &TerminationSignals::received, &console, &VantorelServer::closeFromProgram);
    bool unloaded = false;
    QObject::connect(&console, &VantorelServer::unloaded, &app, [&] {
        unloaded = true;
        QCoreApplication::quit();
    });

    console.Form_Load();
    // Stopped while a start-up message was waiting: nothing more to run.
    if (unloaded)
        return 0;
    console.show();
    return app.exec();
}
