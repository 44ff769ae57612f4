#pragma once

#include "planviewservices.h"

#include <QObject>
#include <QPointer>

class MainMenus;
class PlanViewForm;
class PlanViewTreeToolBoxForm;

// The plan view in the client: the menu item "Plan" and the toolbar key "PlanView" open it, the
// bus decoder's preset reports recolour its indicators while it is shown, and a running macro's
// plan-view jump opens a stored view in it.
class PlanViewWindows : public QObject
{
    Q_OBJECT
public:
    PlanViewWindows(PlanViewServices services, MainMenus *menus, QObject *parent = nullptr);
    ~PlanViewWindows() override;

    // The plan view and its view tree, created when needed.
    PlanViewForm *showPlanView();
    PlanViewForm *planView() const;
    PlanViewTreeToolBoxForm *treeWindow() const;

public slots:
    // An area reported in a preset (area 0: every area).
    void presetHeard(int area, int preset);
    // The jump of a running macro to a stored view; a view that is gone leaves the plan view
    // as it is and says so in the monitor.
    void NavigatePlanView(qint32 TreeView_ID);

private:
    PlanViewServices m_services;
    QPointer<PlanViewForm> m_planView;
    QPointer<PlanViewTreeToolBoxForm> m_tree;
};
