#pragma once

#include "controlservices.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

class AreaNameForm;
class ButtonAssignmentForm;
class DirectControlForm;
class FloatingPresetComboForm;
class MainMenus;
class PresetForm;
class PrismelLightBoxForm;

// The area, preset and channel windows of the client and how the main window reaches them: the
// menu items "AreaName", "LightLevel" and "DirectControl" and the toolbar keys "DirectControl" and
// "LightLevels", the menu item "Prismel" and the right click on a main button. The plan view opens the
// floating preset window of an indicator and the light levels of an area through here as well.
class ControlWindows : public QObject
{
    Q_OBJECT
public:
    static inline const QString NoAreaMessage =
        QStringLiteral("You need to allocate an area to this indicator first");

    ControlWindows(const ControlServices &services, MainMenus *menus, QObject *parent = nullptr);
    // The windows go with this object: they read the services it was given, and their timers
    // must not outlive them.
    ~ControlWindows() override;

    // "Area Names", modal to the main window (it does not stop the client's work).
    AreaNameForm *showAreaNames();
    // The light-levels editor, modeless; with an area 1..255 that area is chosen as the
    // operator would choose it.
    PresetForm *showLightLevels(int area = 0);
    // "Direct Control": any open one goes, a fresh one opens.
    DirectControlForm *showDirectControl();
    // The floating preset window of a plan indicator, its top left at screenPos. An indicator
    // without an area (0) gets NoAreaMessage, over boxParent when given, and no window.
    FloatingPresetComboForm *showFloatingPresets(int area, qint64 planIndicatorId, const QPoint &screenPos,
                                                 QWidget *boxParent = nullptr);

    // "Prismel Fibre Optics": the one light-box window, modeless.
    PrismelLightBoxForm *showLightBoxes();

    // A right click on main button index (or its empty place): the button dialog, modal to the
    // main window, while the permissions allow button editing.
    ButtonAssignmentForm *RightMouseonButton(int index);

    // The macro editor's refresh of the windows that list macros.
    void UpdateControls();

    // The windows now open (null when closed).
    AreaNameForm *areaNameForm() const;
    PresetForm *presetForm() const;
    DirectControlForm *directControlForm() const;
    FloatingPresetComboForm *floatingPresetForm() const;
    ButtonAssignmentForm *buttonAssignmentForm() const;
    PrismelLightBoxForm *lightBoxForm() const;

private:
    ControlServices m_services;
    MainMenus *m_menus;
    QPointer<ButtonAssignmentForm> m_buttonAssignment;
    QPointer<PrismelLightBoxForm> m_lightBoxes;
    QPointer<AreaNameForm> m_areaNames;
    QPointer<PresetForm> m_presetForm;
    QPointer<DirectControlForm> m_directControl;
    QPointer<FloatingPresetComboForm> m_floating;
};
