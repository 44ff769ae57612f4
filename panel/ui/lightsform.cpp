/*
 * Builds the panel window: four preset buttons, the PowerSave check box, and the tray icon with
 * its menu, all wired to a LightPanel that does the work. The form forwards clicks to the panel.
 * The panel's signals recolour the buttons and open the suspend notice, the shutdown warning and
 * error boxes. Form_Load shows the tray icon and places the window from the stored position. The
 * close box stores that position and hides or minimises the window instead of ending the program.
 */
#include "lightsform.h"

#include "lightpanel.h"
#include "messageform.h"
#include "panelaboutform.h"
#include "panelpictures.h"
#include "settingsfile.h"
#include "shutdownpcform.h"
#include "windowcorner.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSystemTrayIcon>

namespace {
const QString Organisation = QStringLiteral("Vantorel");
const QString Application = QStringLiteral("Beamtile");
} // namespace

LightsForm::LightsForm(LightPanel *panel, QWidget *parent)
    : QWidget(parent), OnButton(new QPushButton(this)), MidButton(new QPushButton(this)),
      LowButton(new QPushButton(this)), OffButton(new QPushButton(this)),
      PowerSaveCheck(new QCheckBox(QStringLiteral("PowerSave"), this)),
      cSysTray1(new QSystemTrayIcon(PanelPictures::lightBulb(), this)), CloseProgramMenuItem(new QMenu(this)),
      m_panel(panel), m_buttons{OnButton, MidButton, LowButton, OffButton}
{
    setObjectName(QStringLiteral("LightsForm"));
    setWindowTitle(QStringLiteral("Beamtile"));
    setWindowIcon(PanelPictures::lightBulb());
    PanelPictures::paintDarkBlue(this);

    // Button i gets ButtonLabel[i] and sends i to buttonClicked, in m_buttons' order: On, Mid,
    // Low, Off.
    const char *names[] = {"OnButton", "MidButton", "LowButton", "OffButton"};
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        QPushButton *button = m_buttons[i];
        button->setObjectName(QLatin1String(names[i]));
        button->setText(panel->settings().ButtonLabel[i]);
        button->setMinimumSize(84, 48);
        layout->addWidget(button, 0, int(i));
        // i is captured by value, so each button keeps its own index after the loop.
        connect(button, &QPushButton::clicked, this, [this, i] { m_panel->buttonClicked(int(i)); });
    }
    PowerSaveCheck->setObjectName(QStringLiteral("PowerSaveCheck"));
    // Checked at start; later states arrive through powerSaveCheckChanged.
    PowerSaveCheck->setChecked(true);
    PowerSaveCheck->setPalette(palette());
    layout->addWidget(PowerSaveCheck, 1, 0, 1, 4);
    connect(PowerSaveCheck, &QCheckBox::clicked, m_panel, &LightPanel::PowerSaveCheck_Click);
    connect(m_panel, &LightPanel::powerSaveCheckChanged, PowerSaveCheck, &QCheckBox::setChecked);
    connect(m_panel, &LightPanel::presetShown, this, &LightsForm::showPreset);
    connect(m_panel, &LightPanel::suspendNoticeRequested, this, &LightsForm::showSuspendNotice);
    connect(m_panel, &LightPanel::shutdownWarningRequested, this, &LightsForm::showShutdownWarning);
    connect(m_panel, &LightPanel::criticalMessage, this, &LightsForm::showCritical);
    // Colours the buttons for the panel's state now, before any presetShown arrives.
    showPreset();

    CloseProgramMenuItem->setObjectName(QStringLiteral("CloseProgramMenuItem"));
    QAction *about = CloseProgramMenuItem->addAction(QStringLiteral("About"));
    about->setObjectName(QStringLiteral("AboutMenuItem"));
    CloseProgramMenuItem->addSeparator();
    QAction *show = CloseProgramMenuItem->addAction(QStringLiteral("Show Light Panel"));
    show->setObjectName(QStringLiteral("ShowBeamtileMenuItem"));
    QAction *close = CloseProgramMenuItem->addAction(QStringLiteral("Close Program"));
    close->setObjectName(QStringLiteral("CloseMenuItem"));
    connect(about, &QAction::triggered, this, &LightsForm::showAbout);
    connect(show, &QAction::triggered, this, &LightsForm::showPanel);
    connect(close, &QAction::triggered, this, &LightsForm::closeProgramRequested);
    cSysTray1->setToolTip(QStringLiteral("Beamtile"));
    cSysTray1->setContextMenu(CloseProgramMenuItem);
    // A single or double click shows the panel; the menu opens from the icon's context menu.
    connect(cSysTray1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
            showPanel();
    });
}

LightsForm::~LightsForm() = default;

void LightsForm::Form_Load()
{
    cSysTray1->show();
    QSettings store(Organisation, Application);
    store.beginGroup(QStringLiteral("ScreenLocation"));
    // Twips, as the position has always been kept: the corner of the client area (WindowCorner).
    const int left = store.value(QStringLiteral("Left"), QStringLiteral("100")).toInt();
    const int top = store.value(QStringLiteral("Top"), QStringLiteral("100")).toInt();
    WindowCorner::place(this, QPoint(left / 15, top / 15));
}

void LightsForm::showPanel()
{
    show();
    raise();
    activateWindow();
}

void LightsForm::showPreset()
{
    // The colour comes from a style sheet alone, which every style honours. A palette set beside
    // it would come back when the sheet is cleared (clearing a sheet restores the palette the
    // button had when the sheet was set), and the previous preset's button would stay yellow.
    const std::array<bool, 4> lit = m_panel->litButtons();
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setStyleSheet(lit[i] ? QStringLiteral("background-color: #FFFF00; color: black;")
                                           : QString());
}

void LightsForm::storePosition()
{
    QSettings store(Organisation, Application);
    store.beginGroup(QStringLiteral("ScreenLocation"));
    const QPoint corner = WindowCorner::of(this);
    QString error;
    // The pixels are turned back into twips, so 100 pixels is stored as 1500. A failed write is
    // only logged.
    if (!SettingsFile::write(store,
                             {{QStringLiteral("Left"), QString::number(corner.x() * 15)},
                              {QStringLiteral("Top"), QString::number(corner.y() * 15)}},
                             &error))
        emit m_panel->logLine(QStringLiteral("The window's place could not be stored: ") + error);
}

void LightsForm::closeEvent(QCloseEvent *event)
{
    // The close box hides the panel; it goes on in the tray. Without a tray a hidden panel could
    // never be shown or closed again, so it is minimised instead.
    storePosition();
    if (QSystemTrayIcon::isSystemTrayAvailable())
        hide();
    else
        showMinimized();
    // Ignoring the event keeps the window and the program alive; the program ends only through
    // closeProgramRequested.
    event->ignore();
}

void LightsForm::showAbout()
{
    auto *about = new PanelAboutForm(this);
    // Each About click makes a new window, which is deleted once it is closed.
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
}

void LightsForm::showSuspendNotice(int minutes)
{
    auto *notice = new MessageForm(minutes, this);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->show();
}

void LightsForm::showShutdownWarning(int seconds)
{
    // A warning already open is reused, so a second request restarts its count in the same window
    // instead of stacking another.
    auto *warning = findChild<ShutdownPCForm *>();
    if (!warning) {
        // The window is given the shutdown function held by the form when it is first made.
        warning = new ShutdownPCForm(m_shutdown, this);
        warning->setAttribute(Qt::WA_DeleteOnClose);
    }
    warning->show();
    // Called on every request, this resets the countdown to the new number of seconds.
    warning->CommenceShutDown(seconds);
}

void LightsForm::showCritical(const QString &text)
{
    // One box at a time: a server that stays away would otherwise stack one per poll.
    if (m_criticalShown)
        return;
    m_criticalShown = true;
    auto *box =
        new QMessageBox(QMessageBox::Critical, QStringLiteral("Beamtile"), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The box deletes itself when closed, and its destruction clears the flag so that the next
    // message can show.
    connect(box, &QObject::destroyed, this, [this] { m_criticalShown = false; });
    box->show();
}

void LightsForm::trayNotice(const QString &text)
{
    // Where the tray cannot show messages, the notice is not shown at all.
    if (QSystemTrayIcon::supportsMessages())
        cSysTray1->showMessage(QStringLiteral("Beamtile"), text);
}
