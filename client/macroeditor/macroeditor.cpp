/*
 * Wires the macro editor and the custom code and e-mail editors into the client, opening each
 * window on demand and passing changes on. Each window is built on the first click and loaded once
 * with Form_Load. It deletes itself when closed, the QPointer member then reads null, and the next
 * click builds and loads a fresh one. Every service is optional and is checked before use. Saved
 * custom codes and renamed macros make the runtime reload what it compares against. Custom code
 * and e-mail changes refresh the open macro editor's lists. The runtime's running-command signal
 * marks editor lines and feeds the monitor.
 */
#include "macroeditor.h"

#include "clock.h"
#include "configdatabase.h"
#include "customcodeform.h"
#include "datetext.h"
#include "emailform.h"
#include "macroform.h"
#include "macroruntime.h"
#include "mainmenus.h"
#include "monitorlistviewform.h"
#include "receivedecoder.h"
#include "sitefolder.h"

#include <QCheckBox>

MacroEditor::MacroEditor(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    // Without menus nothing here hooks the windows to the menu or toolbar, though the public click
    // methods can still open them.
    if (m_services.menus) {
        m_services.menus->connectItem(QStringLiteral("Macros"), [this] { Macros_Click(); });
        m_services.menus->connectToolbarKey(QStringLiteral("Macros"), [this] { Macros_Click(); });
        m_services.menus->connectItem(QStringLiteral("Captures"), [this] { Captures_Click(); });
        m_services.menus->connectItem(QStringLiteral("email"), [this] { email_Click(); });
    }
    if (m_services.decoder) {
        // Every packet decoded, logical or device message, for "Listen to Network".
        const auto heard = [this](const QString &packetText) {
            // Forwards only while the custom code editor is open. Both decoder signals below share
            // this one handler.
            if (m_customCodes)
                m_customCodes->heard(packetText);
        };
        connect(m_services.decoder, &ReceiveDecoder::customCodeCheck, this, heard);
        connect(m_services.decoder, &ReceiveDecoder::physicalPacketHeard, this, heard);
    }
    if (m_services.runtime)
        connect(m_services.runtime, &MacroRuntime::runningCommand, this, &MacroEditor::RunningCommandnumber);
}

MacroEditor::~MacroEditor()
{
    // Windows still open are deleted here. A window already closed has deleted itself, and its
    // null QPointer makes delete do nothing.
    delete m_form;
    delete m_customCodes;
    delete m_emails;
}

void MacroEditor::reportError(const QString &message)
{
    if (m_services.monitor)
        m_services.monitor->addEvent(QStringLiteral("ERROR ***"), message);
}

CustomCodeForm *MacroEditor::Captures_Click()
{
    if (!m_customCodes) {
        // The database is fetched through ConfigDatabase::db() each time the form asks for it,
        // rather than captured once.
        m_customCodes = new CustomCodeForm({[] { return ConfigDatabase::db(); }, m_services.sendRS232,
                                            [this](const QString &message) { reportError(message); }},
                                           m_services.owner);
        m_customCodes->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_customCodes, &CustomCodeForm::customCodesChanged, this, &MacroEditor::customCodesChanged);
        // Form_Load runs only for a newly built form. Clicking again while the form is open only
        // shows it, keeping its current state.
        m_customCodes->Form_Load();
    }
    m_customCodes->show();
    m_customCodes->raise();
    m_customCodes->activateWindow();
    return m_customCodes;
}

EmailForm *MacroEditor::email_Click()
{
    if (!m_emails) {
        m_emails = new EmailForm(
            {[] { return ConfigDatabase::db(); }, [this](const QString &message) { reportError(message); }},
            m_services.owner);
        m_emails->setAttribute(Qt::WA_DeleteOnClose);
        // The macro editor's entry tabs list the e-mails, so its controls refresh after an e-mail
        // change, but only while it is open.
        connect(m_emails, &EmailForm::emailsChanged, this, [this] {
            if (m_form)
                m_form->UpdateControls();
        });
        m_emails->Form_Load();
    }
    m_emails->show();
    m_emails->raise();
    m_emails->activateWindow();
    return m_emails;
}

CustomCodeForm *MacroEditor::customCodeForm() const
{
    return m_customCodes;
}

EmailForm *MacroEditor::emailForm() const
{
    return m_emails;
}

void MacroEditor::customCodesChanged()
{
    // Triggers and button rules compare heard packets with the stored texts.
    if (m_services.runtime) {
        // Custom code events are reloaded before button changes, and then the open editor
        // refreshes its lists.
        m_services.runtime->GetCustomCodeEvents();
        m_services.runtime->GetButtonChanges();
    }
    if (m_form)
        m_form->UpdateControls();
}

MacroForm *MacroEditor::Macros_Click()
{
    if (!m_form) {
        MacroForm::Services services;
        services.database = [] { return ConfigDatabase::db(); };
        // Running a macro from the editor is dropped when no runtime was given.
        services.runMacro = [this](const QString &name) {
            if (m_services.runtime)
                m_services.runtime->RunMacro(name);
        };
        services.showMacrosRunning = m_services.showMacrosRunning;
        services.settings = m_services.settings;
        services.reportError = [this](const QString &message) { reportError(message); };
        // The plan view tree of the editor is read from the site folder's planview.jpg.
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
    // The root node is selected first so that NewMacro places the new macro in the top folder.
    form->selectNode(MacroForm::RootNode, 0);
    form->NewMacro();
    return form;
}

// The slot number is not used here. Marking happens only while the editor is open.
void MacroEditor::RunningCommandnumber(int, const QString &macroName, int commandnumber,
                                       const QString &command)
{
    // A closed editor shows no lines, so there is nothing to mark.
    if (m_form)
        m_form->markRunningLine(macroName, commandnumber);
    // Writes a line only while the monitor's box is ticked. The line carries the source "System",
    // the macro name, the current time and the command, with the other columns left empty.
    if (m_services.monitor && m_services.monitor->showAllMacroActivityCheck()->isChecked())
        m_services.monitor->MonitorAdditem(QStringLiteral("System"), {}, macroName,
                                           DateText::dateTime(Clock::now()), command, {}, {}, {}, {});
}

void MacroEditor::macroRenamed()
{
    // Triggers, buttons and today's schedule hold macro names read at their last load.
    if (m_services.runtime) {
        // Area preset events, custom code events and button labels are all reloaded, since each
        // holds macro names. The schedule follows when a reload callback was given.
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
