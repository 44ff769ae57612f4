/*
 * Owns the plan view and its tree window for the client, and routes the menu, toolbar, preset
 * reports and macro jumps to them. The plan view is made on first demand, and the tree is made as
 * its child. The QPointer fields become null if either window deletes itself.
 */
#include "planviewwindows.h"

#include "mainmenus.h"
#include "planviewform.h"
#include "planviewtreetoolboxform.h"

PlanViewWindows::PlanViewWindows(PlanViewServices services, MainMenus *menus, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    if (menus) {
        menus->connectItem(QStringLiteral("Plan"), [this] { showPlanView(); });
        menus->connectToolbarKey(QStringLiteral("PlanView"), [this] { showPlanView(); });
    }
}

PlanViewWindows::~PlanViewWindows()
{
    // Deleting a null QPointer does nothing, which covers windows that already deleted themselves.
    delete m_tree;
    delete m_planView;
}

PlanViewForm *PlanViewWindows::showPlanView()
{
    if (!m_planView) {
        m_planView = new PlanViewForm(m_services);
        // The tree opens its first view as it loads.
        m_tree = new PlanViewTreeToolBoxForm(m_planView, m_planView);
        m_planView->setTreeWindow(m_tree);
    }
    m_planView->show();
    m_planView->raise();
    m_planView->activateWindow();
    return m_planView;
}

void PlanViewWindows::presetHeard(int area, int preset)
{
    // While hidden the plan view is left alone; it catches up when it is next shown.
    if (!m_planView || !m_planView->isVisible() || preset < 1)
        return;
    if (area == 0)
        m_planView->CheckAreaPresetArray();
    else if (!m_services.isIndicatorArea || m_services.isIndicatorArea(area))
        m_planView->IndicatorChange(area, preset);
}

void PlanViewWindows::NavigatePlanView(qint32 TreeView_ID)
{
    showPlanView();
    if (m_tree) {
        m_tree->show();
        m_tree->raise();
    }
    // Fails both when there is no tree and when the tree has no node with that id.
    if (!m_tree || !m_tree->navigate(TreeView_ID)) {
        if (m_services.monitor)
            m_services.monitor(
                QStringLiteral("Warning **"),
                QStringLiteral("Planview cannot navigate: there is no view number %1").arg(TreeView_ID));
        return;
    }
    if (m_services.monitor)
        m_services.monitor(QStringLiteral("Planview"), QStringLiteral("Planview Navigates!"));
}

PlanViewForm *PlanViewWindows::planView() const
{
    return m_planView;
}

PlanViewTreeToolBoxForm *PlanViewWindows::treeWindow() const
{
    return m_tree;
}
