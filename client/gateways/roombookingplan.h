#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// One booking of a room, its start and end as date-times.
struct RoomBooking
{
    QString room;
    QDateTime start;
    QDateTime end;

    // A row of the booking table: AIR_DATE, and AIR_ON/AIR_OFF as full date-times or as times of
    // that date (a time stored on the database's base date 1899-12-30 or 1900-01-01 counts as a
    // time). Nothing when a value cannot be read.
    static std::optional<RoomBooking> fromRow(const QString &room, const QVariant &airDate,
                                              const QVariant &airOn, const QVariant &airOff);
    // A value of the booking database as a date-time (text or date-time); invalid when unreadable.
    static QDateTime readDateTime(const QVariant &value);
};

// When the lights of booked rooms switch: on a few minutes before a booking starts, a warning
// flash five minutes before they go off, and off a few minutes after it ends. Moments are whole
// date-times, so a booking just after midnight or across it switches at the right moment, and
// each switch happens once, however the checks fall.
class RoomBookingPlan
{
public:
    enum class Action
    {
        SwitchOn,
        Flash,
        SwitchOff
    };
    struct Due
    {
        Action action;
        QString room;
        QDateTime at;
    };
    static constexpr int FlashBeforeOffMins = 5;

    // The switches of these bookings whose moment lies in (since, until] and that have not been
    // done, in order of their moment; each is remembered as done. Bookings whose end is not
    // after their start are skipped. A room is switched off (and flashed before) only when no
    // other booking of it is still lit at that moment: back-to-back and overlapping bookings
    // keep the lights on until the last of them.
    QList<Due> take(const QList<RoomBooking> &bookings, int minutesBefore, int minutesAfter,
                    const QDateTime &since, const QDateTime &until);

    static QDateTime switchOnAt(const RoomBooking &b, int minutesBefore)
    {
        return b.start.addSecs(-60 * minutesBefore);
    }
    static QDateTime switchOffAt(const RoomBooking &b, int minutesAfter)
    {
        return b.end.addSecs(60 * minutesAfter);
    }

private:
    QHash<QString, QDateTime> m_done;
};
