#pragma once

#include "roombookingplan.h"
#include "roombookingsettings.h"

#include <QDate>
#include <QObject>
#include <QStringList>

// The reads of the room-booking database. Lives on a thread of its own, so that a slow or
// unreachable server (the log-in may take the whole time-out) never stalls the window; each
// read connects afresh and closes again. Room numbers and dates are bound parameters.
class RoomBookingQuery : public QObject
{
    Q_OBJECT
public:
    // Only this building's rows are used.
    static inline const QString Building = QStringLiteral("KVB");

    explicit RoomBookingQuery(RoomBookingSettings settings, QObject *parent = nullptr);
    ~RoomBookingQuery() override;

public slots:
    void loadRooms();
    // Bookings whose date lies in from..to (both included).
    void loadBookings(const QDate &from, const QDate &to);
    // The room's first booking today or later, in date and start order.
    void loadNextBooking(const QString &room, const QDate &today);

signals:
    void connecting();
    void roomsLoaded(const QStringList &rooms);
    void bookingsLoaded(const QList<RoomBooking> &bookings);
    void nextBookingLoaded(const QString &room, const QDateTime &date, const QDateTime &start,
                           const QDateTime &end, const QString &description);
    // what: "rooms", "bookings" or "next"; why: the driver's words (never the password).
    void failed(const QString &what, const QString &why);

private:
    bool open(QString *why);
    void close();

    RoomBookingSettings m_settings;
    QString m_connectionName;
};

Q_DECLARE_METATYPE(RoomBooking)
