#include "lightpanel.h"
#include "lightsform.h"
#include "panelsettings.h"
#include "screensaverwatch.h"
#include "settingsvalue.h"
#include "systemcommand.h"
#include "terminationsignals.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QMessageBox>
#include <QSessionManager>
#include <QSettings>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// How long the "already running" box stays up before the second start ends by itself.
constexpr int RefusalShownMs = 10000;

// A start-up failure: on standard error always, and in a box where a desktop can show one. With
// closeAfterMs the box also closes by itself, so that the program does not wait for a click
// nobody may give.
int fail(QMessageBox::Icon icon, const QString &text, int closeAfterMs = 0)
{
    std::fprintf(stderr, "beamtile: %s\n", qPrintable(text));
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return 1;
    QMessageBox box(icon, QStringLiteral("Beamtile"), text, QMessageBox::Ok);
    if (closeAfterMs > 0)
        QTimer::singleShot(closeAfterMs, &box, [&box] { box.done(QMessageBox::NoButton); });
    box.exec();
    return 1;
}

// Where the user finds the panel that runs: its tray icon, or on a desktop without a tray its
// window, which the close box minimises there instead of hiding it.
QString alreadyRunning()
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        return QStringLiteral(
            "Beamtile is already running. If you can not see it, try looking for a LightBulb "
            "Icon in the System Tray next to the clock. Right Mouse button on this icon to see "
            "options.");
    return QStringLiteral("Beamtile is already running. If you can not see it, its window is minimised: look "
                          "for Beamtile among the open windows.");
}

// One panel per user: the lock lives in the user's runtime folder and names the user by id (a
// name may be empty, and then two users would share one lock).
QString lockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("beamtile-%1.lock").arg(::getuid()));
}

} // namespace

// The light panel: reads Beamtile.ini, binds port 1001, shows its window and tray icon.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vantorel"));
    QCoreApplication::setApplicationName(QStringLiteral("Beamtile"));
    // The panel lives in the tray: a hidden window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    QLockFile instance(lockPath());
    instance.setStaleLockTime(0);
    if (!instance.tryLock(0))
        return fail(QMessageBox::Information, alreadyRunning(), RefusalShownMs);

    PanelSettings settings;
    QString error;
    if (!settings.GetParameters(PanelSettings::defaultPath(), &error))
        return fail(QMessageBox::Critical, error);

    // Per-user settings beside the window position: the address to bind (empty: any of this PC's)
    // and the daily shutdown's command.
    QSettings store;
    const QString localIp = SettingsValue::text(store, QStringLiteral("Comms/LocalIP")).trimmed();
    const SystemCommand shutdown(SettingsValue::text(store, QStringLiteral("Shutdown/Command")),
                                 QStringLiteral("systemctl poweroff"));

    LightPanel panel(settings);
    QObject::connect(&panel, &LightPanel::logLine,
                     [](const QString &text) { std::fprintf(stderr, "beamtile: %s\n", qPrintable(text)); });
    if (!panel.bind(localIp.isEmpty() ? QHostAddress() : QHostAddress(localIp), &error))
        return fail(QMessageBox::Critical, error);

    ScreenSaverWatch screenSaver;
    panel.setScreenSaverQuery([&screenSaver] { return screenSaver.IsScreenSaverRunning(); });

    LightsForm form(&panel);
    form.setShutdown([shutdown, &panel](QString *why) {
        emit panel.logLine(QStringLiteral("Shutdown: ") + shutdown.command());
        return shutdown.run(why);
    });
    QObject::connect(&screenSaver, &ScreenSaverWatch::unavailable, &form,
                     [&panel, &form](const QString &text) {
                         emit panel.logLine(text);
                         form.trayNotice(text);
                     });
    // The program ends through exit(), not quit(): quit() first closes every window and gives up
    // when one refuses, and the panel window refuses its close box.
    QObject::connect(&form, &LightsForm::closeProgramRequested, &app, [&panel] {
        panel.closeProgram();
        QCoreApplication::exit(0);
    });
    // The session ending and SIGTERM: the other panels are asked, then the closing preset; the
    // program then ends whatever window is open. A second request while the panels are asked
    // ends it at once: a logout or power-off that asks again does not wait any longer.
    bool ending = false;
    const auto endSession = [&panel, &ending] {
        if (ending) {
            emit panel.logLine(QStringLiteral("Asked again to end: ending at once"));
            panel.abandonSessionEnding();
            QCoreApplication::exit(0);
            return;
        }
        ending = true;
        panel.sessionEnding();
        QCoreApplication::exit(0);
    };
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [endSession](QSessionManager &) { endSession(); });
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, [endSession](int) { endSession(); });

    form.Form_Load();
    panel.start();
    form.show();
    return app.exec();
}
