/*
 * Passes on each chunk the server writes, echoing it back first when echo is on.
 */
#include "ptybus.h"

PtyBus::PtyBus()
{
    connect(&m_pair, &PtyPair::masterReceived, this, [this](const QByteArray &bytes) {
        if (m_echo)
            m_pair.writeMaster(bytes);
        emit bytesFromServer(bytes);
    });
}
