#pragma once

#include <QByteArray>
#include <functional>

// The client's shared way to drive presets: recall a preset in an area with a fade of one second,
// or ask an area which preset it is in. Neither waits: the answer comes back through the bus
// decoder into the area presets. The direct-control window, the plan view, the gateways and the
// bus link's own sweeps call these; they need no window.
class DirectControl
{
public:
    using Sender = std::function<void(const QByteArray &packet)>;

    explicit DirectControl(Sender send) : m_send(std::move(send)) {}

    // Preset 0 sends nothing. Any preset whose bank fits in a byte (1 to 2048) is sent as
    // computed; an area outside 0..255 or a preset outside that range cannot be encoded and is
    // not sent.
    void GoAreaPreset(int Area, int Preset) const;
    // The current-preset request; the low byte of the area is sent.
    void AskforCurrentPreset(int Area) const;

private:
    Sender m_send;
};
