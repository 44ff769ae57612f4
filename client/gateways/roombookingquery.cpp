/*
 * Runs the three reads of the booking table, each on a connection of its own. Every load slot
 * opens a fresh ODBC connection under a name unique to this object, runs one prepared query
 * through run, closes and removes the connection, then emits either its result signal or failed
 * with the reason. The reason string why is filled only by a failed open or query, so each slot
 * tells success from failure by whether it is still empty. The QSqlQuery and QSqlDatabase handles
 * live in inner scopes, so they are destroyed before close removes the connection by name.
 */
#include "roombookingquery.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// A day is bound as text: four-digit year, then two-digit month and day, separated by slashes.
QString dateText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy/MM/dd"));
}

// Shared by all instances, so each object gets its own connection name (RoomBooking0,
// RoomBooking1, ...) and two objects on different threads never share a connection.
QAtomicInt connectionCounter;

// Prepares and runs one read of the booking table. A failure names the table and the query as
// well as the driver's words, which alone may say no more than "Function sequence error".
bool run(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *why)
{
    // Has to be set before exec; the rows are read only once, front to back.
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant &v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok)
        *why = QStringLiteral("reading table AIRCONDITION failed: %1; the query was: %2")
                   .arg(q.lastError().text(), sql);
    return ok;
}
} // namespace

RoomBookingQuery::RoomBookingQuery(RoomBookingSettings settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)),
      m_connectionName(QStringLiteral("RoomBooking%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
    // Registered so these types can be carried by queued signals across threads.
    qRegisterMetaType<RoomBooking>();
    qRegisterMetaType<QList<RoomBooking>>();
}

RoomBookingQuery::~RoomBookingQuery()
{
    // Removes a connection left over from an interrupted read; close does nothing when no
    // connection of this name is registered.
    close();
}

bool RoomBookingQuery::open(QString *why)
{
    emit connecting();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
        *why = QStringLiteral("the ODBC database driver of Qt is not installed (package libqt6sql6-odbc)");
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_connectionName);
        db.setDatabaseName(m_settings.odbcConnectionString());
        const int t = m_settings.timeoutSeconds;
        // The one time-out setting bounds both the log-in and the later waits of the connection.
        db.setConnectOptions(
            QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(t));
        if (db.open())
            return true;
        *why = QStringLiteral("%1: %2").arg(m_settings.describe(), db.lastError().text());
    }
    // A failed open removes the connection again, so the next open starts from nothing under the
    // same name.
    close();
    return false;
}

void RoomBookingQuery::close()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        // false: fetch the handle without opening it.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    // This needs every handle of the connection destroyed first, which the scope above and the
    // callers' scopes ensure.
    QSqlDatabase::removeDatabase(m_connectionName);
}

void RoomBookingQuery::loadRooms()
{
    QString why;
    if (!open(&why)) {
        emit failed(QStringLiteral("rooms"), why);
        return;
    }
    QStringList rooms;
    {
        QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
        run(q,
            QStringLiteral("SELECT DISTINCT ROOMNUMBER, COURTS_ID, BUILDING_ABBREVIATION FROM AIRCONDITION "
                           "WHERE BUILDING_ABBREVIATION = ?"),
            {Building}, &why);
        // A row without a room number is no room to choose.
        while (q.next()) {
            const QString room = q.value(0).toString();
            if (!room.trimmed().isEmpty())
                rooms.append(room);
        }
    }
    close();
    // A failed query leaves the list empty and sets why, so failed is sent instead of an empty
    // list.
    if (!why.isEmpty())
        emit failed(QStringLiteral("rooms"), why);
    else
        emit roomsLoaded(rooms);
}

void RoomBookingQuery::loadBookings(const QDate &from, const QDate &to)
{
    QString why;
    if (!open(&why)) {
        emit failed(QStringLiteral("bookings"), why);
        return;
    }
    QList<RoomBooking> bookings;
    {
        QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
        run(q,
            QStringLiteral(
                "SELECT ROOMNUMBER, AIR_DATE, AIR_ON, AIR_OFF, BUILDING_ABBREVIATION FROM AIRCONDITION "
                "WHERE ROOMNUMBER IS NOT NULL AND ROOMNUMBER <> '' AND AIR_DATE >= ? AND AIR_DATE <= ? "
                "AND BUILDING_ABBREVIATION = ?"),
            {dateText(from), dateText(to), Building}, &why);
        // A booking table is small; a runaway one is cut at a size no building reaches.
        while (q.next() && bookings.size() < 100000) {
            // Rows that fromRow cannot read are dropped, and no failure is reported for them.
            if (const auto b =
                    RoomBooking::fromRow(q.value(0).toString(), q.value(1), q.value(2), q.value(3)))
                bookings.append(*b);
        }
    }
    close();
    if (!why.isEmpty())
        emit failed(QStringLiteral("bookings"), why);
    else
        emit bookingsLoaded(bookings);
}

void RoomBookingQuery::loadNextBooking(const QString &room, const QDate &today)
{
    QString why;
    if (!open(&why)) {
        emit failed(QStringLiteral("next"), why);
        return;
    }
    bool found = false;
    QDateTime date, start, end;
    QString description;
    {
        QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
        if (run(q,
                QStringLiteral(
                    "SELECT ROOMNUMBER, BUILDING_ABBREVIATION, AIR_DATE, AIR_ON, AIR_OFF, ROOM_DESCRIPTION "
                    "FROM AIRCONDITION WHERE ROOMNUMBER = ? AND BUILDING_ABBREVIATION = ? AND AIR_DATE >= ? "
                    "ORDER BY AIR_DATE, AIR_ON"),
                {room, Building, dateText(today)}, &why) &&
            q.next()) {
            // Only the first row is used, which is the earliest by date and then start.
            found = true;
            // A value that cannot be read comes back invalid, and the signal still goes out with
            // it.
            date = RoomBooking::readDateTime(q.value(2));
            start = RoomBooking::readDateTime(q.value(3));
            end = RoomBooking::readDateTime(q.value(4));
            description = q.value(5).toString();
        }
    }
    close();
    // When no booking lies ahead, neither signal is emitted.
    if (!why.isEmpty())
        emit failed(QStringLiteral("next"), why);
    else if (found)
        emit nextBookingLoaded(room, date, start, end, description);
}
