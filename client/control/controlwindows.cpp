/*
 * Opens and keeps the client's control windows, at most one of each kind, each held by a QPointer
 * that goes null once Qt deletes the window on close. Menu items and toolbar keys reach the show
 * methods through the lambdas wired in the constructor; the plan view and the main buttons call
 * them directly. Area names, light levels and light boxes are raised again when already open.
 * Direct control, the floating presets and the button dialog are replaced by a new window each
 * time.
 */
#include "controlwindows.h"

#include "areanameform.h"
#include "areapresetnames.h"
#include "buttonassignmentform.h"
#include "configdatabase.h"
#include "directcontrolform.h"
#include "floatingpresetcomboform.h"
#include "mainmenus.h"
#include "messagebox.h"
#include "presetform.h"
#include "prismellightboxform.h"

ControlWindows::ControlWindows(const ControlServices &services, MainMenus *menus, QObject *parent)
    : QObject(parent), m_services(services), m_menus(menus)
{
    // Without menus no item or key is wired; the show methods still work when called directly.
    if (!menus)
        return;
    menus->connectItem(QStringLiteral("AreaName"), [this] { showAreaNames(); });
    menus->connectItem(QStringLiteral("LightLevel"), [this] { showLightLevels(); });
    menus->connectToolbarKey(QStringLiteral("LightLevels"), [this] { showLightLevels(); });
    menus->connectItem(QStringLiteral("DirectControl"), [this] { showDirectControl(); });
    menus->connectToolbarKey(QStringLiteral("DirectControl"), [this] { showDirectControl(); });
    menus->connectItem(QStringLiteral("Prismel"), [this] { showLightBoxes(); });
}

ControlWindows::~ControlWindows()
{
    // Windows still open are deleted here; a closed one has already been deleted and its QPointer
    // is null, so delete does nothing.
    delete m_floating;
    delete m_buttonAssignment;
    delete m_lightBoxes;
    delete m_directControl;
    delete m_presetForm;
    delete m_areaNames;
}

AreaNameForm *ControlWindows::showAreaNames()
{
    // Created on first use or after the last one was closed and deleted; otherwise the same window
    // is shown and raised.
    if (!m_areaNames) {
        m_areaNames = new AreaNameForm(m_services, m_services.owner);
        m_areaNames->setAttribute(Qt::WA_DeleteOnClose);
        m_areaNames->setWindowModality(Qt::ApplicationModal);
    }
    m_areaNames->show();
    m_areaNames->raise();
    return m_areaNames;
}

PresetForm *ControlWindows::showLightLevels(int area)
{
    if (!m_presetForm) {
        m_presetForm = new PresetForm(m_services, m_services.owner);
        m_presetForm->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_presetForm->show();
    m_presetForm->raise();
    m_presetForm->activateWindow();
    // Outside 1..255, the default 0 included, the editor opens without choosing an area.
    if (area >= 1 && area <= 255)
        m_presetForm->selectArea(area);
    return m_presetForm;
}

DirectControlForm *ControlWindows::showDirectControl()
{
    // The old window is deleted at once, so its timer stops with it and the fresh form loads the
    // lists anew.
    if (m_directControl)
        delete m_directControl.data();
    m_directControl = new DirectControlForm(m_services, m_services.owner);
    m_directControl->setAttribute(Qt::WA_DeleteOnClose);
    m_directControl->show();
    return m_directControl;
}

FloatingPresetComboForm *ControlWindows::showFloatingPresets(int area, qint64 planIndicatorId,
                                                             const QPoint &screenPos, QWidget *boxParent)
{
    // Area 0 means the indicator has no area; any value outside 1..255 is refused before a window
    // exists.
    if (area < 1 || area > 255) {
        MessageBox::information(NoAreaMessage, boxParent ? boxParent : m_services.owner);
        return nullptr;
    }
    // close() with WA_DeleteOnClose schedules the old window's deletion; m_floating then points at
    // the new one.
    if (m_floating)
        m_floating->close();
    m_floating = new FloatingPresetComboForm(m_services, area, planIndicatorId, m_services.owner);
    m_floating->setAttribute(Qt::WA_DeleteOnClose);
    // open sends the current-preset request and fills the preset list before the first show builds
    // the channel rows.
    m_floating->open(AreaPresetNames(ConfigDatabase::db()).areaName(area));
    m_floating->move(screenPos);
    m_floating->show();
    m_floating->raise();
    m_floating->activateWindow();
    return m_floating;
}

PrismelLightBoxForm *ControlWindows::showLightBoxes()
{
    if (!m_lightBoxes) {
        m_lightBoxes = new PrismelLightBoxForm(m_services, m_services.owner);
        m_lightBoxes->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_lightBoxes->show();
    m_lightBoxes->raise();
    return m_lightBoxes;
}

ButtonAssignmentForm *ControlWindows::RightMouseonButton(int index)
{
    // A null m_menus skips the permission check; only indices 1 to 24 open a dialog.
    if ((m_menus && !m_menus->ButtonEditAllowed()) || index < 1 || index > 24)
        return nullptr;
    if (m_buttonAssignment)
        m_buttonAssignment->close();
    m_buttonAssignment = new ButtonAssignmentForm(m_services, index, m_services.owner);
    m_buttonAssignment->setAttribute(Qt::WA_DeleteOnClose);
    m_buttonAssignment->setWindowModality(Qt::ApplicationModal);
    m_buttonAssignment->show();
    return m_buttonAssignment;
}

void ControlWindows::UpdateControls()
{
    // Only these two windows are refreshed, and each is skipped while closed.
    if (m_directControl)
        m_directControl->UpdateControls();
    if (m_buttonAssignment)
        m_buttonAssignment->UpdateControls();
}

AreaNameForm *ControlWindows::areaNameForm() const
{
    return m_areaNames;
}

PresetForm *ControlWindows::presetForm() const
{
    return m_presetForm;
}

DirectControlForm *ControlWindows::directControlForm() const
{
    return m_directControl;
}

FloatingPresetComboForm *ControlWindows::floatingPresetForm() const
{
    return m_floating;
}

ButtonAssignmentForm *ControlWindows::buttonAssignmentForm() const
{
    return m_buttonAssignment;
}

PrismelLightBoxForm *ControlWindows::lightBoxForm() const
{
    return m_lightBoxes;
}
