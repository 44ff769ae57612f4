/*
 * Turns each signal of one MacroClass object into a text line through the single add helper, which
 * appends it to events, runs the optional onEvent callback, then emits recorded, in that order.
 * hasEnded reads the same list, so it turns true once either processcomplete or serverLost has
 * been recorded.
 */
#include "eventrecorder.h"

// The recorder is parented to the watched object and deleted with it; each connection passes this
// as context, so no lambda runs after the recorder is gone.
EventRecorder::EventRecorder(MacroClass *object) : QObject(object)
{
    connect(object, &MacroClass::RS232command, this, [this](const QByteArray &packet) {
        // Packets are written as lowercase hex, so a byte 0x1c reads "1c".
        add(QStringLiteral("RS232command ") + QString::fromLatin1(packet.toHex()));
    });
    connect(object, &MacroClass::processcomplete, this, [this] { add(QStringLiteral("processcomplete")); });
    connect(object, &MacroClass::WavFile, this,
            [this](const QString &s) { add(QStringLiteral("WavFile ") + s); });
    connect(object, &MacroClass::SubMacro, this,
            [this](const QString &s) { add(QStringLiteral("SubMacro ") + s); });
    connect(object, &MacroClass::CancelMacro, this,
            [this](const QString &s) { add(QStringLiteral("CancelMacro ") + s); });
    connect(object, &MacroClass::Email, this,
            [this](const QString &s) { add(QStringLiteral("Email ") + s); });
    connect(object, &MacroClass::RollCall, this,
            [this](const QString &s) { add(QStringLiteral("RollCall ") + s); });
    connect(object, &MacroClass::EnableMacro, this, [this](const QString &name, bool on) {
        add(QStringLiteral("EnableMacro %1 %2")
                .arg(name, on ? QStringLiteral("true") : QStringLiteral("false")));
    });
    connect(object, &MacroClass::RunningCommandnumber, this,
            [this](int n, const QString &text) { add(QString::number(n) + QLatin1Char(' ') + text); });
    connect(object, &MacroClass::PlanViewNav, this,
            [this](qint32 id) { add(QStringLiteral("PlanViewNav ") + QString::number(id)); });
    connect(object, &MacroClass::serverMessage, this,
            [this](const QString &s) { add(QStringLiteral("serverMessage ") + s); });
    // The reason text is dropped; only the loss itself is recorded.
    connect(object, &MacroClass::serverLost, this,
            [this](const QString &) { add(QStringLiteral("serverLost")); });
}

bool EventRecorder::hasEnded() const
{
    return events.contains(QStringLiteral("processcomplete")) ||
           events.contains(QStringLiteral("serverLost"));
}

void EventRecorder::add(const QString &event)
{
    events.append(event);
    // onEvent runs before recorded is emitted, still inside the signal handler, so a test can
    // react, for example set a cancel flag, before control returns to the sender.
    if (onEvent)
        onEvent(event);
    emit recorded(event);
}
