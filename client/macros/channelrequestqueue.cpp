/*
 * Keeps a list of pending channel-level requests and sends them one at a time.
 * QueueLampChannelRequests drops an area's pending entries and appends one per lamp channel of
 * that area, and each timer tick takes the head entry and hands its packet to the sender. The
 * timer starts in the constructor and stops on the first tick that finds the list empty, so an
 * idle queue does not keep ticking.
 */
#include "channelrequestqueue.h"

#include "velonpacket.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

ChannelRequestQueue::ChannelRequestQueue(QObject *parent)
    : QObject(parent), m_yield([] { QCoreApplication::processEvents(); })
{
    ChannelRequestsTimer.setInterval(TickMs);
    connect(&ChannelRequestsTimer, &QTimer::timeout, this, &ChannelRequestQueue::ChannelRequestsTimer_Timer);
    ChannelRequestsTimer.start();
}

// The old entries go before the read, so an area reported twice has only its latest preset's
// channels queued; a failed read leaves the area with none.
void ChannelRequestQueue::QueueLampChannelRequests(const QSqlDatabase &db, int area)
{
    // A timer tick during a yield may take the head entry: the length is read afresh each step.
    for (qsizetype i = 0; i < ChannelRequestsList.size();) {
        if (ChannelRequestsList.at(i).area == area)
            ChannelRequestsList.removeAt(i);
        else
            ++i;
        m_yield();
    }

    QSqlQuery query(db);
    query.setForwardOnly(true);
    // GROUP BY lists a channel once even when several fittings share it, and ORDER BY Channel
    // queues the lowest channel first.
    query.prepare(QStringLiteral("SELECT Area, Channel FROM LampFittingsonChannel WHERE Area = ?"
                                 " GROUP BY Area, Channel ORDER BY Channel"));
    query.addBindValue(area);
    if (!query.exec()) {
        if (m_monitor)
            m_monitor(macroMonitorLine(MonitorOrigin::Error, {},
                                       QStringLiteral("The lamp channels of area %1 could not be read: %2")
                                           .arg(area)
                                           .arg(query.lastError().text()),
                                       QString::number(area)));
        return;
    }
    while (query.next()) {
        ChannelRequestsList.append({area, query.value(1).toInt()});
        if (!ChannelRequestsTimer.isActive()) // enabling a running timer does not delay its tick
            ChannelRequestsTimer.start();
    }
}

void ChannelRequestQueue::ChannelRequestsTimer_Timer()
{
    if (ChannelRequestsList.isEmpty()) {
        ChannelRequestsTimer.stop();
        return;
    }
    // Example: a head entry of area 3, channel 1 goes out with area byte 3 and channel byte 0.
    const Request head = ChannelRequestsList.takeFirst();
    // The request-channel-level packet: the channel travels as channel - 1.
    const QByteArray packet =
        VelonPacket::logical(quint8(head.area), quint8(head.channel - 1), VelonPacket::AskChannelLevel, 0, 0);
    if (m_send)
        m_send(packet);
}
