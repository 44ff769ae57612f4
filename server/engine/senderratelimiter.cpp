/*
 * Each sender's datagrams are limited by a token bucket: allow and mayReport both find the
 * sender's bucket through bucketOf, and allow first tops it up with refill. Buckets live in a hash
 * capped at MaxSenders. When the hash is full, idle buckets are evicted, and if none can go the
 * caller gets the shared overflow bucket. Time comes from the object's own clock unless a caller
 * passes nowMs.
 */
#include "senderratelimiter.h"

#include <algorithm>

SenderRateLimiter::SenderRateLimiter()
{
    m_clock.start();
    // The shared bucket starts full, so the first newcomers that spill into it are not refused at
    // once.
    m_overflow.tokens = burst();
}

void SenderRateLimiter::setRate(int perSecond)
{
    // A rate of 0 or less becomes 1, so refill always adds tokens.
    m_rate = std::max(1, perSecond);
    // A lower rate lowers burst(). The shared bucket is clipped here, and the others are clipped
    // at their next refill once time has moved on.
    m_overflow.tokens = std::min(m_overflow.tokens, burst());
}

double SenderRateLimiter::burst() const
{
    // For example, rate 100 gives 200 tokens and rate 5 gives 20.
    return std::max(20.0, 2.0 * m_rate);
}

void SenderRateLimiter::refill(Bucket &b, qint64 nowMs) const
{
    if (nowMs > b.filledAt) {
        // For example, at rate 100 a gap of 50 ms adds 5 tokens. A clock that has not advanced
        // leaves the bucket as it is.
        b.tokens = std::min(burst(), b.tokens + double(nowMs - b.filledAt) * m_rate / 1000.0);
        b.filledAt = nowMs;
    }
}

SenderRateLimiter::Bucket &SenderRateLimiter::bucketOf(const QString &sender, qint64 nowMs)
{
    auto it = m_senders.find(sender);
    if (it != m_senders.end())
        return it.value();
    if (m_senders.size() >= MaxSenders) {
        // A full bucket has not been used for a while: its sender is as good as new.
        m_senders.removeIf([&](QHash<QString, Bucket>::iterator e) {
            refill(e.value(), nowMs);
            // Only buckets that are full again and have not been reported on within ReportInterval
            // are evicted.
            return e->tokens >= burst() && nowMs - e->reportedAt >= ReportInterval;
        });
        if (m_senders.size() >= MaxSenders)
            return m_overflow;
    }
    Bucket fresh;
    fresh.tokens = burst();
    fresh.filledAt = nowMs;
    return m_senders.insert(sender, fresh).value();
}

bool SenderRateLimiter::allow(const QString &sender, double cost, qint64 nowMs)
{
    Bucket &b = bucketOf(sender, nowMs);
    refill(b, nowMs);
    // A refusal takes nothing, so a smaller cost may still pass.
    if (b.tokens < cost)
        return false;
    b.tokens -= cost;
    return true;
}

bool SenderRateLimiter::mayReport(const QString &sender, qint64 nowMs)
{
    Bucket &b = bucketOf(sender, nowMs);
    if (nowMs - b.reportedAt < ReportInterval)
        return false;
    b.reportedAt = nowMs;
    return true;
}
