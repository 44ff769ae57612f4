#include "macroeditor.h"

#include "clock.h"
#include "configdatabase.h"
#include "datetext.h"
#include "macroform.h"
#include "macroruntime.h"
#include "mainmenus.h"
#include "monitorlistviewform.h"
#include "sitefolder.h"

#include <QCheckBox>

MacroEditor::MacroEditor(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    if (m_services.menus) {
        m_services.menus->connectItem(QStringLiteral("Macros"), [this] { Macros_Click(); });
        m_services.menus->connectToolbarKey(QStringLiteral("Macros"), [this] { Macros_Click(); });
    }
    if (m_services.runtime)
        connect(m_services.runtime, &MacroRuntime::runningCommand, this, &MacroEditor::RunningCommandnumber);
}

MacroEditor::~MacroEditor()
{
    delete m_form;
}

MacroForm *MacroEditor::Macros_Click()
{
    if (!m_form) {
        MacroForm::Services services;
        services.database = [] { return ConfigDatabase::db(); };
        services.runMacro = [this](const QString &name) {
            if (m_services.runtime)
                m_services.runtime->RunMacro(name);
        };
        services.showMacrosRunning = m_services.showMacrosRunning;
        services.settings = m_services.settings;
        services.reportError = [this](const QString &message) {
            if (m_services.monitor)
                m_services.monitor->addEvent(QStringLiteral("ERROR ***"), message);
        };
        services.firstPlanViewDrawing = SiteFolder::path(QStringLiteral("planview.jpg"));
        m_form = new MacroForm(std::move(services), m_services.owner);
        m_form->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_form, &MacroForm::macroListChanged, this, &MacroEditor::macroListChanged);
        connect(m_form, &MacroForm::macroRenamed, this, &MacroEditor::macroRenamed);
        m_form->Form_Load();
    }
    m_form->show();
    m_form->raise();
    m_form->activateWindow();
    return m_form;
}

MacroForm *MacroEditor::openOnNewMacro()
{
    MacroForm *form = Macros_Click();
    form->selectNode(MacroForm::RootNode, 0);
    form->NewMacro();
    return form;
}

void MacroEditor::RunningCommandnumber(int, const QString &macroName, int commandnumber, const QString &command)
{
    // A closed editor shows no lines, so there is nothing to mark.
    if (m_form)
        m_form->markRunningLine(macroName, commandnumber);
    if (m_services.monitor && m_services.monitor->showAllMacroActivityCheck()->isChecked())
        m_services.monitor->MonitorAdditem(QStringLiteral("System"), {}, macroName, DateText::dateTime(Clock::now()),
                                           command, {}, {}, {}, {});
}

void MacroEditor::macroRenamed()
{
    // Triggers, buttons and today's schedule hold macro names read at their last load.
    if (m_services.runtime) {
        m_services.runtime->GetAreaPresetEvents();
        m_services.runtime->GetCustomCodeEvents();
        m_services.runtime->GetButtonLabels();
    }
    if (m_services.reloadSchedule)
        m_services.reloadSchedule();
}

MacroForm *MacroEditor::form() const
{
    return m_form;
}
