#pragma once

#include "monitorline.h"

#include <QByteArray>
#include <QString>
#include <functional>

class BusState;
class ClientSettings;
class DirectControl;
class MainButtons;
class QWidget;
class ReceiveDecoder;

// What the area, preset and channel windows need of the rest of the client, handed over once by
// the main window: the send path, the live bus state and the decoder's level reports, the shared
// preset calls, the monitor, the macro queue, the settings and the busy wait.
struct ControlServices
{
    std::function<void(const QByteArray &packet)> send;
    // Sends a channel's level in the place of an older level of that channel still waiting to
    // be written (a slider held down); send is used when it is not set.
    std::function<void(const QByteArray &packet)> sendNewest;
    BusState *state = nullptr;
    ReceiveDecoder *decoder = nullptr;
    const DirectControl *directControl = nullptr;
    const ClientSettings *settings = nullptr;
    MonitorSink monitor;
    std::function<void(const QString &macro)> runMacro;
    std::function<void()> showMacrosRunning;
    // The main window's name tables, reloaded after names change.
    std::function<void()> reloadNames;
    std::function<void(int ms)> wait;
    // The main buttons and the main window's reloads of their labels and multi-state rules.
    MainButtons *buttons = nullptr;
    std::function<void()> GetButtonLabels;
    std::function<void()> GetButtonChanges;
    // The owner of the windows that belong to the main window.
    QWidget *owner = nullptr;

    // A monitor line stamped now.
    void addMonitorLine(const QString &origin, const QString &comment, const QString &macro = {},
                        const QString &area = {}, const QString &preset = {}) const;
};
