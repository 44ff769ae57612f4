#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>

// Keeps one sender from taking the server's time from the others: each sender address has a
// bucket that fills at rate() datagrams a second up to burst(); a datagram takes its cost from
// the bucket or is refused. The same table says when a sender's refusals may be reported again
// (at most one row a second each), so that a flood does not turn into a flood of rows.
//
// The table is bounded: when it holds MaxSenders addresses, the idle ones are forgotten, and if
// every one is busy the newcomers share one bucket, so many addresses cannot grow memory either.
class SenderRateLimiter
{
public:
    static constexpr int MaxSenders = 4096;
    static constexpr qint64 ReportInterval = 1000; // ms between two reports about one sender

    SenderRateLimiter();

    // Datagrams a second, on average; the bucket holds twice as many (at least 20).
    void setRate(int perSecond);
    int rate() const { return m_rate; }
    double burst() const;

    // Takes cost from the sender's bucket; false when it does not hold that much.
    bool allow(const QString &sender, double cost = 1.0) { return allow(sender, cost, m_clock.elapsed()); }
    bool allow(const QString &sender, double cost, qint64 nowMs);
    // True at most once per ReportInterval for each sender.
    bool mayReport(const QString &sender) { return mayReport(sender, m_clock.elapsed()); }
    bool mayReport(const QString &sender, qint64 nowMs);

    int size() const { return int(m_senders.size()); }

private:
    struct Bucket
    {
        double tokens = 0;
        qint64 filledAt = 0;
        qint64 reportedAt = -ReportInterval;
    };
    Bucket &bucketOf(const QString &sender, qint64 nowMs);
    void refill(Bucket &b, qint64 nowMs) const;

    QHash<QString, Bucket> m_senders;
    Bucket m_overflow;
    QElapsedTimer m_clock;
    int m_rate = 100;
};
