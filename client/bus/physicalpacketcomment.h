#pragma once

#include <QString>
#include <array>

// The monitor comment of a device message (start byte 0x5C): version requests and replies,
// a box's circuit-breaker status, current requests and reports. Bytes are numbered 1..8 as on
// the bus; bytes[0] is byte 1.
namespace PhysicalPacketComment {

using Bytes = std::array<int, 8>;

// "" for opcodes that carry no comment of their own.
QString of(const Bytes &bytes);

// "Status of Box 3  100000000000 where 1= 'MCB on'": the twelve breakers from breaker 1, each
// "1" when both bits of its pair in the 24-bit value of bytes 5 to 7 are set.
QString statusText(int box, int value24);

} // namespace PhysicalPacketComment
