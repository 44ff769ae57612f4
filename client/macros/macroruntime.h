#pragma once

#include "buttonrules.h"
#include "channelrequestqueue.h"
#include "eventtriggers.h"
#include "indicatorareas.h"
#include "macrodispatcher.h"
#include "macroemailer.h"
#include "macromonitorline.h"
#include "macroslots.h"
#include "mainbuttons.h"
#include "soundplayer.h"
#include "taskloomprocess.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class MacroClass;

// The client's macro runtime, one per client, owned by the main window: the queue and dispatcher,
// the thirty slots and the taskloom process behind them, the handling of every event a running
// macro raises (bus packets, sub-macros, cancels, enables, sounds, e-mail), the 24 main buttons
// with their multi-state rules, and the bus-event triggers the receive decoder asks about.
//
// Everything runs on the client's user-interface thread. The runtime knows no window: its
// monitor lines go to a sink, its bus packets to a sender, its sounds to a player.
class MacroRuntime : public QObject
{
    Q_OBJECT

public:
    static const QString AllMacros; // the cancel and enable entries that stand for every macro

    explicit MacroRuntime(QObject *parent = nullptr);
    ~MacroRuntime() override;

    // Wiring, done once by the main window.
    void setDatabase(const QString &connectionName, const QString &configDbPath);
    void setMonitor(MonitorSink monitor) { m_monitor = std::move(monitor); }
    void setPacketSender(std::function<void(const QByteArray &packet)> send) { m_send = std::move(send); }
    // The player of every sound line; a sound it cannot play is a "Warning **" line.
    void setSoundPlayer(std::unique_ptr<SoundPlayer> player);
    // The current preset of an area as last heard on the bus (0: none heard yet).
    void setAreaPresetSource(std::function<int(int area)> source) { m_areaPreset = std::move(source); }
    // Asks an area for its current preset (the shared request of direct control).
    void setAskCurrentPreset(std::function<void(int area)> ask) { m_askCurrentPreset = std::move(ask); }
    // The energy-usage switch of the settings.
    void setEnergyUsageCheck(std::function<bool()> check) { m_energyUsage = std::move(check); }

    // The public procedures of the main window that belong to the macro runtime.
    void RunMacro(const QString &name) { m_dispatcher.RunMacro(name); }
    // Asks every running macro of that name, letter case ignored, to stop.
    void CancelThisMacro(const QString &name);
    // Asks every running macro to stop, whatever its name ("Cancel All" and the shutdown).
    void CancelAllMacros();
    // Enables or disables the macro of that name (letter case ignored), or every macro for
    // "All Macros". Running macros go on; the flag counts at the next start.
    void EnableMacro(const QString &macroname, bool TrueFalse);
    void emailthis(const QString &name);
    // Plays a macro's sound file: the stored path with a leading drive letter ("C:") taken off.
    void PlayWavFile(const QString &WavFile);
    static QString soundPath(const QString &storedPath);

    // The cancel button of one slot's row in the running-macros window.
    void cancelSlot(int k);
    bool allSlotsFree() const { return m_slots.allFree(); }
    // Lets events run until every slot is free or ms have passed; true when all are free.
    bool waitForSlots(int ms);

    // The main buttons: a click queues the slot's macro; false when the slot has none.
    bool Command1_Click(int index);
    void GetButtonLabels();
    void GetButtonChanges();
    void ButtonChange(int area, int preset, const QString &customcode);
    void GetIndicatorChanges();
    void GetAreaPresetEvents();
    void GetCustomCodeEvents();
    void QueueLampChannelRequests(int area);

    MacroSlots &macroSlots() { return m_slots; }
    MacroDispatcher &dispatcher() { return m_dispatcher; }
    TaskloomProcess &taskloom() { return m_taskloom; }
    MainButtons &buttons() { return m_buttons; }
    ButtonRules &buttonRules() { return m_buttonRules; }
    EventTriggers &triggers() { return m_triggers; }
    IndicatorAreas &indicatorAreas() { return m_indicators; }
    ChannelRequestQueue &channelRequests() { return m_channelRequests; }
    MacroEmailer &emailer() { return m_emailer; }

public slots:
    // The receive decoder's questions, asked inside the decoding of one line.
    void onAreaPresetTriggerCheck(int area, int preset);
    void onCustomCodeCheck(const QString &packetText);
    void onButtonStateCheck(int area, int preset, const QString &packetText);
    // An area reported in a preset: the energy bookkeeping asks for its lamp channels.
    void onPresetHeard(int area, int preset);

signals:
    // Events whose windows come with other parts of the client.
    void runningCommand(int slot, const QString &macroName, int commandnumber, const QString &Command);
    void rollCallRequested(const QString &RollCall);
    void planViewRequested(qint32 TreeView_ID);

private:
    // Connects slot k's handlers to the object the dispatcher has just stored there.
    void attach(int k, MacroClass *object);
    void endOfMacro(int k, MacroClass *object);
    void macroLost(int k, MacroClass *object, const QString &reason);
    void cancelMacroEvent(MacroClass *object, const QString &CancelMacro);
    // Asks every running macro whose name is not exactly spare to stop.
    void cancelAllBut(const QString &spare);
    void monitor(const MonitorLine &line);
    void sendRS232(const QByteArray &packet);
    QSqlDatabase database() const;

    MacroSlots m_slots;
    TaskloomProcess m_taskloom;
    MacroDispatcher m_dispatcher;
    MacroEmailer m_emailer;
    MainButtons m_buttons;
    ButtonRules m_buttonRules;
    EventTriggers m_triggers;
    IndicatorAreas m_indicators;
    ChannelRequestQueue m_channelRequests;
    std::unique_ptr<SoundPlayer> m_player;
    QString m_connectionName;
    MonitorSink m_monitor;
    std::function<void(const QByteArray &)> m_send;
    std::function<int(int)> m_areaPreset;
    std::function<void(int)> m_askCurrentPreset;
    std::function<bool()> m_energyUsage;
};
