#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class ClientSettings;
class CustomCodeForm;
class EmailForm;
class MacroForm;
class ReceiveDecoder;
class MacroRuntime;
class MainMenus;
class MonitorListViewForm;
class QWidget;

// The macro editor's place in the client: the menu item and toolbar key "Macros" open the
// editor, "Custom Codes" and "E-mails" the editors of what macro lines send, a running macro marks its line
// in it (and, while the monitor's "Show all Macro Activity" is ticked, writes each action as a monitor line),
// and a renamed macro makes the runtime and the schedule reload the names they hold.
class MacroEditor : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        QWidget *owner = nullptr; // the main window
        MainMenus *menus = nullptr;
        MacroRuntime *runtime = nullptr;
        MonitorListViewForm *monitor = nullptr;
        std::function<const ClientSettings &()> settings;
        std::function<void()> showMacrosRunning;
        // Today's schedule, reloaded when a macro's name changes.
        std::function<void()> reloadSchedule;
        // The bus: heard packets for "Listen to Network", the custom code editor's test send.
        ReceiveDecoder *decoder = nullptr;
        std::function<void(const QByteArray &)> sendRS232;
    };

    explicit MacroEditor(Services services, QObject *parent = nullptr);
    ~MacroEditor() override;

    // "Macros": shows the editor, loading it first when it is not open.
    MacroForm *Macros_Click();
    // Opens the editor on a new, empty macro in the top folder, its name ready to be typed; for
    // windows that offer "<create a new macro>".
    MacroForm *openOnNewMacro();
    // The editor while it is open, else null.
    MacroForm *form() const;
    // "Custom Codes" and "E-mails" of the Edit menu.
    CustomCodeForm *Captures_Click();
    EmailForm *email_Click();
    CustomCodeForm *customCodeForm() const;
    EmailForm *emailForm() const;

signals:
    // Macros were added, renamed or deleted: windows that list macros refill their lists.
    void macroListChanged();

private:
    void RunningCommandnumber(int slot, const QString &macroName, int commandnumber, const QString &command);
    void macroRenamed();
    void customCodesChanged();
    void reportError(const QString &message);

    Services m_services;
    QPointer<MacroForm> m_form;
    QPointer<CustomCodeForm> m_customCodes;
    QPointer<EmailForm> m_emails;
};
