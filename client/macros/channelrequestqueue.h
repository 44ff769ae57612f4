#pragma once

#include "macromonitorline.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QTimer>
#include <functional>

// The channel levels still to be asked for the energy bookkeeping (ChannelRequestsList): a new
// preset of an area replaces that area's pending requests with one request per channel that has
// lamp fittings; ChannelRequestsTimer sends one request every 200 ms, so a preset change never
// floods the bus.
class ChannelRequestQueue : public QObject
{
    Q_OBJECT

public:
    static constexpr int TickMs = 200;

    struct Request
    {
        int area = 0;
        int channel = 0;
        bool operator==(const Request &) const = default;
    };

    explicit ChannelRequestQueue(QObject *parent = nullptr);

    void setMonitor(MonitorSink monitor) { m_monitor = std::move(monitor); }
    // Where the request packets go (the send path).
    void setSender(std::function<void(const QByteArray &packet)> send) { m_send = std::move(send); }
    // Lets pending events run once, after each entry the walk of QueueLampChannelRequests examines.
    void setYield(std::function<void()> yield) { m_yield = std::move(yield); }

    void QueueLampChannelRequests(const QSqlDatabase &db, int area);
    void ChannelRequestsTimer_Timer();

    const QList<Request> &requests() const { return ChannelRequestsList; }
    QTimer &timer() { return ChannelRequestsTimer; }

private:
    QList<Request> ChannelRequestsList;
    QTimer ChannelRequestsTimer;
    MonitorSink m_monitor;
    std::function<void(const QByteArray &)> m_send;
    std::function<void()> m_yield;
};
