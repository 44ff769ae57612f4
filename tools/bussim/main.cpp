// vantorel-bussim: a simulated lighting bus on a pseudo-terminal. Prints the port's device path
// on its first line, then answers control commands read from standard input, one line each.
#include "busbuilding.h"
#include "buslog.h"
#include "bussimulator.h"
#include "controlinput.h"
#include "stablelink.h"
#include "terminationsignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {
void say(QFile &out, const QString &line)
{
    // Each answer is flushed at once, so a process driving the simulator through a pipe sees it
    // immediately rather than when the buffer fills.
    out.write(line.toUtf8() + '\n');
    out.flush();
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantorel-bussim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated lighting bus on a pseudo-terminal."));
    parser.addHelpOption();
    const QCommandLineOption configOption(
        QStringLiteral("config"), QStringLiteral("The building (JSON); the built-in one when omitted."),
        QStringLiteral("file"));
    const QCommandLineOption linkOption(QStringLiteral("link"),
                                        QStringLiteral("Make a symbolic link with this name to the port."),
                                        QStringLiteral("path"));
    const QCommandLineOption logOption(
        QStringLiteral("log"), QStringLiteral("Append the log to this file instead of standard error."),
        QStringLiteral("file"));
    parser.addOptions({configOption, linkOption, logOption});
    parser.process(app);

    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly);

    BusBuilding building = BusBuilding::defaultBuilding();
    QString error;
    // A config file that fails to load ends the program with status 2, with no fallback to the
    // built-in building.
    if (parser.isSet(configOption)) {
        const auto loaded = BusBuilding::load(parser.value(configOption), &error);
        if (!loaded) {
            say(err, QStringLiteral("vantorel-bussim: %1").arg(error));
            return 2;
        }
        building = *loaded;
    }

    // The QFile is built even without --log, with an empty name, and is only opened when the
    // option is given; declared before the log, it outlives the log that may point at it.
    QFile logFile(parser.value(logOption));
    if (parser.isSet(logOption) && !logFile.open(QIODevice::WriteOnly | QIODevice::Append)) {
        say(err, QStringLiteral("vantorel-bussim: cannot write the log %1: %2")
                     .arg(logFile.fileName(), logFile.errorString()));
        return 2;
    }
    BusLog log(parser.isSet(logOption) ? static_cast<QIODevice *>(&logFile) : &err);

    BusSimulator simulator(building, log);
    // Failing to get a pseudo-terminal exits with status 1, while bad options or files exit with
    // 2.
    if (!simulator.open(&error)) {
        say(err, QStringLiteral("vantorel-bussim: no pseudo-terminal: %1").arg(error));
        return 1;
    }
    StableLink link;
    if (parser.isSet(linkOption) && !link.create(parser.value(linkOption), simulator.devicePath(), &error)) {
        say(err, QStringLiteral("vantorel-bussim: %1").arg(error));
        return 2;
    }
    // The device path is printed only after the link exists, so whoever reads this first line can
    // open either name.
    say(out, simulator.devicePath());

    ControlInput input;
    TerminationSignals signals_;
    // Each control line is answered by writing what execute() returns, followed by a newline, so a
    // driver can pair replies with its commands.
    QObject::connect(&input, &ControlInput::lineReceived, &simulator,
                     [&](const QString &line) { say(out, simulator.execute(line)); });
    QObject::connect(&input, &ControlInput::ended, &app, [&] {
        log.note(QStringLiteral("control input closed"));
        app.quit();
    });
    QObject::connect(&simulator, &BusSimulator::quitRequested, &app, &QCoreApplication::quit);
    QObject::connect(&signals_, &TerminationSignals::received, &app, [&](int signalNumber) {
        log.note(QStringLiteral("signal %1").arg(signalNumber));
        app.quit();
    });

    // All three ways out (closed input, the quit command, a termination signal) end here, so the
    // final note and the destructors, including the one that removes the link, run in each case.
    const int status = QCoreApplication::exec();
    log.note(QStringLiteral("bus stopped"));
    return status;
}
