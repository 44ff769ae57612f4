/*
 * Ties the macro parts together. The constructor gives every part one monitor sink, and gives the
 * dispatcher a hook that calls attach for each object it starts in a slot, so that object's
 * signals reach this runtime. A macro's end or loss frees its slot through MacroSlots::take,
 * writes a line under the slot-name record and only then clears that record. Cancelling only sets
 * each object's cancel flag, and the objects end themselves later. Database work goes through the
 * named connection given to setDatabase, and the bus-event slots look up triggers and button
 * rules, then queue macros or requests.
 */
#include "macroruntime.h"

#include "macroclass.h"
#include "mediasoundplayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

const QString MacroRuntime::AllMacros = QStringLiteral("All Macros");

namespace {
void letEventsRun()
{
    QCoreApplication::processEvents();
}
} // namespace

MacroRuntime::MacroRuntime(QObject *parent)
    : QObject(parent), m_dispatcher(m_slots, m_taskloom), m_buttonRules(m_buttons)
{
    // Every part reports through monitor(), which reads m_monitor at call time, so a sink set
    // later with setMonitor still receives the lines of parts wired here.
    const MonitorSink sink = [this](const MonitorLine &line) { monitor(line); };
    m_dispatcher.setMonitor(sink);
    m_dispatcher.setObjectStarted([this](int k, MacroClass *object) { attach(k, object); });
    m_emailer.setMonitor(sink);
    m_buttons.setMonitor(sink);
    m_buttonRules.setMonitor(sink);
    m_triggers.setMonitor(sink);
    m_indicators.setMonitor(sink);
    m_channelRequests.setMonitor(sink);
    // Channel requests leave through sendRS232, which drops the packet while no sender is set.
    m_channelRequests.setSender([this](const QByteArray &packet) { sendRS232(packet); });
}

MacroRuntime::~MacroRuntime() = default;

void MacroRuntime::setDatabase(const QString &connectionName, const QString &configDbPath)
{
    m_connectionName = connectionName;
    m_dispatcher.setDatabase(connectionName, configDbPath);
}

QSqlDatabase MacroRuntime::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

void MacroRuntime::monitor(const MonitorLine &line)
{
    if (m_monitor)
        m_monitor(line);
}

void MacroRuntime::sendRS232(const QByteArray &packet)
{
    if (m_send)
        m_send(packet);
}

// ---------------------------------------------------------------------------------------------
// Events of the slots' objects

void MacroRuntime::attach(int k, MacroClass *object)
{
    // Each connection uses this runtime as context, so the handlers go when either side is
    // destroyed; k and object are captured so the end and loss handlers can check that the slot
    // still holds this object.
    connect(object, &MacroClass::RS232command, this,
            [this](const QByteArray &rs232string) { sendRS232(rs232string); });
    connect(object, &MacroClass::processcomplete, this, [this, k, object] { endOfMacro(k, object); });
    connect(object, &MacroClass::WavFile, this, &MacroRuntime::PlayWavFile);
    connect(object, &MacroClass::SubMacro, this, &MacroRuntime::RunMacro);
    connect(object, &MacroClass::CancelMacro, this,
            [this, object](const QString &CancelMacro) { cancelMacroEvent(object, CancelMacro); });
    connect(object, &MacroClass::Email, this, &MacroRuntime::emailthis);
    connect(object, &MacroClass::RollCall, this, &MacroRuntime::rollCallRequested);
    connect(object, &MacroClass::EnableMacro, this, &MacroRuntime::EnableMacro);
    connect(object, &MacroClass::RunningCommandnumber, this,
            [this, k, object](int commandnumber, const QString &Command) {
                emit runningCommand(k, object->ThisMacrosName(), commandnumber, Command);
            });
    connect(object, &MacroClass::PlanViewNav, this, &MacroRuntime::planViewRequested);
    connect(object, &MacroClass::serverMessage, this, [this, object](const QString &sentence) {
        monitor(macroMonitorLine(MonitorOrigin::Error, object->ThisMacrosName(), sentence));
    });
    connect(object, &MacroClass::serverLost, this,
            [this, k, object](const QString &reason) { macroLost(k, object, reason); });
}

void MacroRuntime::endOfMacro(int k, MacroClass *object)
{
    // A signal from an object no longer in slot k only deletes that object; the slot and its name
    // record stay with their current occupant.
    if (m_slots.object(k) != object) {
        delete object;
        return;
    }
    // The object is released first; the name of the line comes from the slot-name record.
    delete m_slots.take(k);
    monitor(macroMonitorLine(MonitorOrigin::System, m_slots.name(k), QStringLiteral("Macro Ended !")));
    // Clearing the name last emits nameChanged(k) with an empty name.
    m_slots.setName(k, QString());
}

void MacroRuntime::macroLost(int k, MacroClass *object, const QString &reason)
{
    if (m_slots.object(k) != object) {
        delete object;
        return;
    }
    // No processcomplete will come: the slot is freed here, or it would be held for good.
    delete m_slots.take(k);
    // The reason and slot number go into an Error line: reason "timeout" in slot 7 gives "...
    // (timeout); its slot 7 is free".
    monitor(macroMonitorLine(MonitorOrigin::Error, m_slots.name(k),
                             QStringLiteral("The macro stopped without completing (%1); its slot %2 is free")
                                 .arg(reason, QString::number(k))));
    m_slots.setName(k, QString());
}

void MacroRuntime::cancelMacroEvent(MacroClass *object, const QString &CancelMacro)
{
    // The name is read before cancelling, because the cancel that follows may flag the raising
    // object itself.
    const QString raisedBy = object->ThisMacrosName();
    // For "All Macros" this first flags any macro named "All Macros" in any letter case, then
    // cancelAllBut flags the rest.
    CancelThisMacro(CancelMacro);
    // "All Macros" spares the macro that asked (and any running under exactly its name).
    if (CancelMacro == AllMacros)
        cancelAllBut(raisedBy);
}

// ---------------------------------------------------------------------------------------------
// Cancelling

void MacroRuntime::CancelThisMacro(const QString &name)
{
    // Names are compared lower-cased, and every slot is checked: cancelling "door" flags both
    // "Door" and "DOOR" wherever they run.
    const QString lowered = name.toLower();
    for (int k = 1; k <= MacroSlots::Count; ++k) {
        MacroClass *object = m_slots.object(k);
        if (object && object->ThisMacrosName().toLower() == lowered)
            object->setCancelMe(true);
    }
}

void MacroRuntime::cancelAllBut(const QString &spare)
{
    for (int k = 1; k <= MacroSlots::Count; ++k) {
        MacroClass *object = m_slots.object(k);
        // The comparison is exact and case-sensitive: a raiser named "Lights" spares only
        // "Lights", and a macro named "lights" is still flagged.
        if (!object || object->ThisMacrosName() == spare)
            continue;
        object->setCancelMe(true);
        // Pending events are handled after each flag, so queued signals such as a macro's end are
        // dealt with while the loop goes on; each slot's object is read again at the start of its
        // step.
        letEventsRun();
    }
    // A last pass handles events posted after the final flag.
    letEventsRun();
}

void MacroRuntime::CancelAllMacros()
{
    for (int k = 1; k <= MacroSlots::Count; ++k) {
        if (MacroClass *object = m_slots.object(k)) {
            object->setCancelMe(true);
            letEventsRun();
        }
    }
    letEventsRun();
}

void MacroRuntime::cancelSlot(int k)
{
    // An empty or out-of-range slot yields null, so the click does nothing.
    if (MacroClass *object = m_slots.object(k))
        object->setCancelMe(true);
}

bool MacroRuntime::waitForSlots(int ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!allSlotsFree() && elapsed.elapsed() < ms) {
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        // freed fires for each slot that empties, but the loop quits only on the one that leaves
        // all slots free.
        connect(&m_slots, &MacroSlots::freed, &loop, [this, &loop] {
            if (allSlotsFree())
                loop.quit();
        });
        // The timer gets the remaining time, at least 1 ms: with ms 500 and 120 ms gone it is set
        // to 380 ms.
        deadline.start(int(qMax<qint64>(1, ms - elapsed.elapsed())));
        loop.exec();
    }
    // The result is checked again rather than tracked, so a timeout that coincides with the last
    // slot freeing still returns true.
    return allSlotsFree();
}

// ---------------------------------------------------------------------------------------------
// Enable, e-mail, sound

void MacroRuntime::EnableMacro(const QString &macroname, bool TrueFalse)
{
    QSqlQuery update(database());
    // Only the exact text "All Macros" updates every row; any other name updates the rows whose
    // Macro column equals it.
    if (macroname == AllMacros) {
        update.prepare(QStringLiteral("UPDATE Macros SET Enabled = ?"));
        update.addBindValue(TrueFalse ? 1 : 0);
    } else {
        update.prepare(QStringLiteral("UPDATE Macros SET Enabled = ? WHERE Macro = ?"));
        update.addBindValue(TrueFalse ? 1 : 0);
        update.addBindValue(macroname);
    }
    // A failed update is only logged; the caller gets no result.
    if (!update.exec()) {
        monitor(macroMonitorLine(MonitorOrigin::Error, macroname,
                                 QStringLiteral("The macro could not be %1: %2")
                                     .arg(TrueFalse ? QStringLiteral("enabled") : QStringLiteral("disabled"),
                                          update.lastError().text())));
    }
}

void MacroRuntime::emailthis(const QString &name)
{
    m_emailer.emailthis(database(), name);
}

QString MacroRuntime::soundPath(const QString &storedPath)
{
    // Only an ASCII letter followed by a colon counts: "C:\Sounds\bell.wav" becomes
    // "\Sounds\bell.wav", while "1:bell.wav" is kept as stored.
    const bool driveLetter = storedPath.size() >= 2 && storedPath.at(1) == QLatin1Char(':') &&
                             storedPath.at(0).unicode() < 128 && storedPath.at(0).isLetter();
    return driveLetter ? storedPath.mid(2) : storedPath;
}

void MacroRuntime::setSoundPlayer(std::unique_ptr<SoundPlayer> player)
{
    m_player = std::move(player);
    // A null player is accepted; PlayWavFile then creates one on the next sound.
    if (m_player) {
        // Playing problems become Warning lines with no macro name.
        m_player->setProblemReport([this](const QString &path, const QString &why) {
            monitor(macroMonitorLine(MonitorOrigin::Warning, {},
                                     QStringLiteral("The sound %1 could not be played: %2").arg(path, why)));
        });
    }
}

void MacroRuntime::PlayWavFile(const QString &WavFile)
{
    // The player is created on first use, so sounds play without a setSoundPlayer call, and it
    // still gets the problem report.
    if (!m_player)
        setSoundPlayer(std::make_unique<MediaSoundPlayer>());
    m_player->play(soundPath(WavFile));
}

// ---------------------------------------------------------------------------------------------
// Main buttons, button rules, triggers

bool MacroRuntime::Command1_Click(int index)
{
    const QString macro = m_buttons.ButtonMacro(index);
    // The macro is empty for a slot with no row, with no joined macro, or out of range; such a
    // click queues nothing.
    if (macro.isEmpty())
        return false;
    RunMacro(macro);
    return true;
}

void MacroRuntime::GetButtonLabels()
{
    m_buttons.GetButtonLabels(database());
}

void MacroRuntime::GetButtonChanges()
{
    // The area-preset source and the asker are passed as callbacks, which stay empty if their
    // setters were never called.
    m_buttonRules.GetButtonChanges(database(), m_areaPreset, m_askCurrentPreset);
}

void MacroRuntime::ButtonChange(int area, int preset, const QString &customcode)
{
    m_buttonRules.ButtonChange(database(), area, preset, customcode);
}

void MacroRuntime::GetIndicatorChanges()
{
    m_indicators.GetIndicatorChanges(database());
}

void MacroRuntime::GetAreaPresetEvents()
{
    m_triggers.GetAreaPresetEvents(database());
}

void MacroRuntime::GetCustomCodeEvents()
{
    m_triggers.GetCustomCodeEvents(database());
}

void MacroRuntime::QueueLampChannelRequests(int area)
{
    m_channelRequests.QueueLampChannelRequests(database(), area);
}

void MacroRuntime::onAreaPresetTriggerCheck(int area, int preset)
{
    const QString macro = m_triggers.AreaPresetEventMacro(area, preset);
    // Empty means no event for that area and preset; here the Event line is written before the
    // macro is queued.
    if (macro.isEmpty())
        return;
    monitor(macroMonitorLine(MonitorOrigin::Event, {},
                             QStringLiteral("A Custom Event is called based on Area/Preset"),
                             QString::number(area), QString::number(preset)));
    RunMacro(macro);
}

void MacroRuntime::onCustomCodeCheck(const QString &packetText)
{
    const QString macro = m_triggers.CustomCodeEvents(packetText);
    if (macro.isEmpty())
        return;
    // Here the macro is queued before the Event line is written.
    RunMacro(macro);
    monitor(macroMonitorLine(MonitorOrigin::Event, {},
                             QStringLiteral("A Custom Event is called based on CustomCode: ") + packetText));
}

void MacroRuntime::onButtonStateCheck(int area, int preset, const QString &packetText)
{
    // Both checks run on the same packet, so one line can cause two ButtonChange calls: one by
    // area and preset with no custom code, and one by custom code with area and preset 0.
    if (m_buttonRules.MultiStateAreaPreset(area, preset))
        ButtonChange(area, preset, QString());
    if (m_buttonRules.MultiStateCustomCodes(packetText))
        ButtonChange(0, 0, packetText);
}

void MacroRuntime::onPresetHeard(int area, int preset)
{
    // Area 0 or preset 0 is ignored, and with no energy-usage check set no lamp channels are
    // requested.
    if (area != 0 && preset != 0 && m_energyUsage && m_energyUsage())
        QueueLampChannelRequests(area);
}
