/*
 * A dialog that shows fixed HTML help in a text browser with a Close button beneath it, and
 * deletes itself once closed.
 */
#include "helpcontentsform.h"

#include <QDialogButtonBox>
#include <QTextBrowser>
#include <QVBoxLayout>

HelpContentsForm::HelpContentsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VantorelHelp"));
    setWindowTitle(QStringLiteral("Vantorel Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The browser is parented to the dialog, so it is destroyed with it; a QTextBrowser shows the
    // HTML read-only.
    auto *browser = new QTextBrowser(this);
    browser->setHtml(text());
    // Closed from itself too: a window manager may give a dialog no close box.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("HelpCloseButtons"));
    // Close goes through the normal close event, so with WA_DeleteOnClose set the dialog is
    // deleted and not just hidden.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(browser);
    layout->addWidget(buttons);
    // This is only the starting size in pixels; the layout lets the user resize the dialog.
    resize(560, 460);
}

// The text is static, so it can be had without building the dialog. Its headings follow the main
// window's menus: main window, File, the editing and viewing windows, and the monitor.
QString HelpContentsForm::text()
{
    return QStringLiteral(
        "<h2>Vantorel</h2>"
        "<p>Vantorel controls and supervises the lights of the building on its lighting bus: areas, their "
        "presets "
        "and channels.</p>"
        "<h3>The main window</h3>"
        "<p>The buttons of the main window each run a macro. Double-clicking the tray icon opens the small "
        "panel with "
        "the same buttons and <i>Hide Vantorel</i>; the client keeps working while its window is hidden.</p>"
        "<h3>File</h3>"
        "<ul><li><b>Config</b> opens the <i>Configuration Settings</i>, behind the configuration password: "
        "which "
        "menu items and macro components are offered, the number of main buttons, the site's position for "
        "sunrise "
        "and sunset, logging, light-level rights, the bus link (a serial port, or the Vantorel servers), the "
        "shutdown lock, the plan-view lock, the watchdog and SMS switches, the project name, the areas this "
        "PC may "
        "not send to, and the import of area, preset and channel names. OK stores the settings and closes "
        "Vantorel, which must then be started again.</li>"
        "<li><b>Exit</b> closes Vantorel, unless the shutdown lock is on.</li></ul>"
        "<h3>Edit, View and Reports</h3>"
        "<p>The editors of names, light levels, events, schedules, e-mails, custom codes and macros, the "
        "direct "
        "control of areas, the plan view, the monitor of bus traffic and system events, the sensor log, the "
        "running "
        "macros and the energy report. An item is greyed when the configuration does not offer it.</p>"
        "<h3>The monitor</h3>"
        "<p><i>View → Monitor</i> shows every bus packet and system event as a coloured line; with monitor "
        "logging "
        "on, each line is also stored and the last lines come back at the next start.</p>");
}
