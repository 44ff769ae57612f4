#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class ClientSettings;
class MacroForm;
class MacroRuntime;
class MainMenus;
class MonitorListViewForm;
class QWidget;

// The macro editor's place in the client: the menu item and toolbar key "Macros" open the
// editor, a running macro marks its line in it (and, while the monitor's "Show all Macro
// Activity" is ticked, writes each action as a monitor line), and a renamed macro makes the
// runtime and the schedule reload the names they hold.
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

signals:
    // Macros were added, renamed or deleted: windows that list macros refill their lists.
    void macroListChanged();

private:
    void RunningCommandnumber(int slot, const QString &macroName, int commandnumber, const QString &command);
    void macroRenamed();

    Services m_services;
    QPointer<MacroForm> m_form;
};
