#pragma once

#include <QByteArray>

// The texts that travel on the bus beside the 8-byte packets: the commissioning program's
// one-byte start message and a closing client's shutdown notice ("C" and the time as HHMMSS).
// Every other run of bytes that is no packet is line noise.
namespace BusNotice {

constexpr char StartMessage = 0x41;
constexpr int ShutdownNoticeSize = 7;

// "C" followed by six digits, and nothing else.
bool isShutdownNotice(const QByteArray &bytes);
// The single start byte 0x41.
bool isStartMessage(const QByteArray &bytes);
// Either of the two.
bool isNotice(const QByteArray &bytes);

} // namespace BusNotice
