/*
 * Recognises the two non-packet bus texts by exact length and content, so any other byte run
 * counts as noise.
 */
#include "busnotice.h"

#include <algorithm>

namespace BusNotice {

bool isShutdownNotice(const QByteArray &bytes)
{
    // The size test runs first, so front() is never reached on an empty array.
    return bytes.size() == ShutdownNoticeSize && bytes.front() == 'C' &&
           std::all_of(bytes.begin() + 1, bytes.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isStartMessage(const QByteArray &bytes)
{
    return bytes.size() == 1 && bytes.front() == StartMessage;
}

bool isNotice(const QByteArray &bytes)
{
    return isShutdownNotice(bytes) || isStartMessage(bytes);
}

} // namespace BusNotice
