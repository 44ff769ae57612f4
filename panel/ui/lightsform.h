#pragma once

#include "shutdowncountdown.h"

#include <QWidget>
#include <array>

class LightPanel;
class QCheckBox;
class QPushButton;
class QSystemTrayIcon;
class QMenu;

// The panel window: four preset buttons (the one of the area's present preset yellow), the
// PowerSave box, and the light-bulb icon in the tray with its menu. Closing the window only hides
// it (minimises it on a desktop without a tray); "Close Program" in the tray menu ends the panel.
class LightsForm : public QWidget
{
    Q_OBJECT

public:
    explicit LightsForm(LightPanel *panel, QWidget *parent = nullptr);
    ~LightsForm() override;

    // The command the shutdown warning ends in.
    void setShutdown(ShutdownCountdown::ShutdownFunction shutdown) { m_shutdown = std::move(shutdown); }
    // Puts the icon in the tray and the window where it was last closed.
    void Form_Load();
    void showPanel();
    void showAbout();
    void showSuspendNotice(int minutes);
    void showShutdownWarning(int seconds);
    void showCritical(const QString &text);
    void trayNotice(const QString &text);

    QPushButton *OnButton;
    QPushButton *MidButton;
    QPushButton *LowButton;
    QPushButton *OffButton;
    QCheckBox *PowerSaveCheck;
    QSystemTrayIcon *cSysTray1;
    QMenu *CloseProgramMenuItem;

signals:
    // "Close Program" in the tray menu.
    void closeProgramRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showPreset();
    void storePosition();

    LightPanel *m_panel;
    std::array<QPushButton *, 4> m_buttons;
    ShutdownCountdown::ShutdownFunction m_shutdown;
    bool m_criticalShown = false;
};
