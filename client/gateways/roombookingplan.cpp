/*
 * Reads booking rows into RoomBooking values and turns bookings into due switching actions.
 * readDateTime accepts the database's date and time types or several text forms, and gives
 * time-only values the 1899-12-30 base date; fromRow puts such times on the row's date.
 * RoomBookingPlan::take tests each booking's switch-on, warning-flash and switch-off moments
 * against the window from since to until. It remembers what it has returned in m_done, so each
 * moment is returned only once, even when windows overlap or the same bookings are read again.
 */
#include "roombookingplan.h"

#include <algorithm>

namespace {
bool isBaseDate(const QDate &d)
{
    // Any year before 1901 counts as the base date, meaning the value has a time but no real date.
    return d.year() < 1901;
}
} // namespace

QDateTime RoomBooking::readDateTime(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    // At most 40 characters of trimmed text are parsed.
    const QString text = value.toString().trimmed().left(40);
    static const QStringList dateTimeFormats = {
        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy-MM-dd HH:mm"),        QStringLiteral("yyyy/MM/dd HH:mm:ss"),
        QStringLiteral("yyyy/MM/dd HH:mm"),        QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
        QStringLiteral("yyyy-MM-ddTHH:mm")};
    for (const QString &f : dateTimeFormats) {
        const QDateTime dt = QDateTime::fromString(text, f);
        if (dt.isValid())
            return dt;
    }
    for (const QString &f : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy/MM/dd")}) {
        const QDate d = QDate::fromString(text, f);
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    // A time given as text gets the same base date as a QTime value.
    for (const QString &f : {QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm"), QStringLiteral("H:mm")}) {
        const QTime t = QTime::fromString(text, f);
        if (t.isValid())
            return QDateTime(QDate(1899, 12, 30), t);
    }
    return {};
}

std::optional<RoomBooking> RoomBooking::fromRow(const QString &room, const QVariant &airDate,
                                                const QVariant &airOn, const QVariant &airOff)
{
    const QDateTime date = readDateTime(airDate);
    const QDateTime on = readDateTime(airOn);
    const QDateTime off = readDateTime(airOff);
    // A row is rejected when either time is missing, or when a time has only the base date and the
    // row has no date to put it on.
    if (!on.isValid() || !off.isValid() ||
        (!date.isValid() && (isBaseDate(on.date()) || isBaseDate(off.date()))))
        return std::nullopt;
    // Example: a time-only start of 09:00 on a row dated D becomes D at 09:00. A full date-time is
    // kept as it is, even when its day differs from D.
    const auto onDay = [&](const QDateTime &v) {
        return isBaseDate(v.date()) ? QDateTime(date.date(), v.time()) : v;
    };
    return RoomBooking{room, onDay(on), onDay(off)};
}

QList<RoomBookingPlan::Due> RoomBookingPlan::take(const QList<RoomBooking> &bookings, int minutesBefore,
                                                  int minutesAfter, const QDateTime &since,
                                                  const QDateTime &until)
{
    QList<Due> due;
    const auto consider = [&](Action action, const RoomBooking &b, const QDateTime &at) {
        // The window includes until but excludes since, so a moment on the edge between two
        // windows belongs to only one of them.
        if (!(at > since && at <= until))
            return;
        // The key holds the action, the room and the booking's start and end. A booking moved to
        // other times is therefore new and can fire again.
        const QString key = QStringLiteral("%1|%2|%3|%4")
                                .arg(int(action))
                                .arg(b.room, b.start.toString(Qt::ISODate), b.end.toString(Qt::ISODate));
        if (m_done.contains(key))
            return;
        // The moment is stored so that old entries can be forgotten below.
        m_done.insert(key, at);
        due.append({action, b.room, at});
    };
    const auto valid = [](const RoomBooking &b) {
        // Bookings with a missing time, or that do not end after they start, are ignored
        // throughout.
        return b.start.isValid() && b.end.isValid() && b.end > b.start;
    };
    // The lit spans of each room's bookings, to see whether one runs on past another's end.
    QHash<QString, QList<QPair<QDateTime, QDateTime>>> lit;
    for (const RoomBooking &b : bookings) {
        if (valid(b))
            lit[b.room].append({switchOnAt(b, minutesBefore), switchOffAt(b, minutesAfter)});
    }
    // A booking's own span ends exactly at its switch-off, and span.second > off excludes it.
    // Example: A lit 09:00 to 11:30 and B lit 11:00 to 13:00: A's switch-off at 11:30 falls inside
    // B's span, so A has no flash and no switch-off, while B has both.
    const auto runsOn = [&lit](const QString &room, const QDateTime &off) {
        const auto &spans = lit[room];
        return std::any_of(spans.cbegin(), spans.cend(),
                           [&off](const auto &span) { return span.first <= off && span.second > off; });
    };
    for (const RoomBooking &b : bookings) {
        if (!valid(b))
            continue;
        const QDateTime off = switchOffAt(b, minutesAfter);
        // The switch-on is considered even when a later booking keeps the room lit.
        consider(Action::SwitchOn, b, switchOnAt(b, minutesBefore));
        // A booking of the same room that is lit beyond this one's switch-off keeps the lights on:
        // neither the warning flash nor the switch-off of this booking happens.
        if (runsOn(b.room, off))
            continue;
        consider(Action::Flash, b, off.addSecs(-60 * FlashBeforeOffMins));
        consider(Action::SwitchOff, b, off);
    }
    // What was done two days ago can no longer come due.
    const QDateTime forget = until.addDays(-2);
    // Entries older than two days before until are removed, so m_done does not grow without end.
    for (auto it = m_done.begin(); it != m_done.end();)
        it = it.value() < forget ? m_done.erase(it) : std::next(it);
    // A stable sort keeps the order in which equal moments were found: switch-on, then flash, then
    // switch-off for each booking, with bookings in input order.
    std::stable_sort(due.begin(), due.end(), [](const Due &a, const Due &b) { return a.at < b.at; });
    return due;
}
