/*
 * Reads and writes the roll-call tables (RollCall memberships, DevicesInstalled, DeviceTypes,
 * Macros and RollcallActions) through m_db, one method per question or change. Readers return
 * whatever rows they got and leave the last error text in m_error, which const methods can only
 * assign if it is mutable. Writers go through exec, which runs positionally bound SQL via BoundSql
 * and reports whether the query became active. Deleting a roll call and saving its actions each
 * run two statements inside one BoundSql::inTransaction.
 */
#include "rollcallstore.h"

#include "boundsql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

bool RollCallStore::exec(const QString &sql, const QVariantList &values) const
{
    // The values bind to the placeholders in list order.
    return BoundSql::run(m_db, sql, values, &m_error).isActive();
}

QStringList RollCallStore::rollCallNames() const
{
    QStringList names;
    QSqlQuery query(m_db);
    // GROUP BY gives each name once, sorted.
    if (!query.exec(
            QStringLiteral("SELECT RollCallName FROM RollCall GROUP BY RollCallName ORDER BY RollCallName")))
        m_error = query.lastError().text();
    while (query.next())
        names << query.value(0).toString();
    return names;
}

QList<RollCallStore::Choice> RollCallStore::deviceTypes(bool showAll) const
{
    QList<Choice> types;
    QSqlQuery query(m_db);
    if (!query.exec(
            showAll ? QStringLiteral("SELECT Device_ID, Device FROM DeviceTypes ORDER BY Device")
                    : QStringLiteral("SELECT DeviceTypes.Device_ID, DeviceTypes.Device FROM DevicesInstalled "
                                     "JOIN DeviceTypes ON DeviceTypes.Device_ID = DevicesInstalled.Device_ID "
                                     "GROUP BY DeviceTypes.Device, DeviceTypes.Device_ID ORDER BY "
                                     "DeviceTypes.Device")))
        m_error = query.lastError().text();
    while (query.next())
        types << Choice{query.value(0).toInt(), query.value(1).toString()};
    return types;
}

QList<RollCallStore::Device> RollCallStore::installed(int deviceId) const
{
    QList<Device> devices;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT DevicesInstalled.BoxNumber, DevicesInstalled.Description, "
                                 "DeviceTypes.Device_ID, DeviceTypes.Device FROM DevicesInstalled "
                                 "JOIN DeviceTypes ON DeviceTypes.Device_ID = DevicesInstalled.Device_ID "
                                 "WHERE ? = 0 OR DeviceTypes.Device_ID = ? "
                                 "GROUP BY DevicesInstalled.BoxNumber, DevicesInstalled.Description, "
                                 "DeviceTypes.Device_ID, DeviceTypes.Device"));
    query.addBindValue(deviceId);
    query.addBindValue(deviceId);
    if (!query.exec())
        m_error = query.lastError().text();
    while (query.next())
        devices << Device{query.value(0).toInt(), query.value(1).toString(), query.value(2).toInt(),
                          query.value(3).toString()};
    return devices;
}

QList<RollCallStore::Choice> RollCallStore::macros() const
{
    QList<Choice> list;
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT Macro_ID, Macro FROM Macros ORDER BY Macro")))
        m_error = query.lastError().text();
    while (query.next())
        list << Choice{query.value(0).toInt(), query.value(1).toString()};
    return list;
}

bool RollCallStore::isMember(const QString &name, int deviceId, int box) const
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "SELECT 1 FROM RollCall WHERE RollCallName = ? AND Device_ID = ? AND Boxnumber = ? LIMIT 1"));
    query.addBindValue(name);
    query.addBindValue(deviceId);
    query.addBindValue(box);
    if (!query.exec())
        m_error = query.lastError().text();
    return query.next();
}

// Ticking inserts one row; unticking deletes every row for that name, type and box. The insert
// binds the box before the type, matching its column order.
bool RollCallStore::setMember(const QString &name, int deviceId, int box, bool member) const
{
    if (member)
        return exec(
            QStringLiteral("INSERT INTO RollCall (RollCallName, Boxnumber, Device_ID) VALUES (?, ?, ?)"),
            {name, box, deviceId});
    return exec(
        QStringLiteral("DELETE FROM RollCall WHERE RollCallName = ? AND Device_ID = ? AND Boxnumber = ?"),
        {name, deviceId, box});
}

bool RollCallStore::enterDevice(int deviceId, int box, const QString &description) const
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "SELECT MIN(rowid) FROM DevicesInstalled WHERE BoxNumber = ? AND Device_ID = ? HAVING COUNT(*) > 0"));
    query.addBindValue(box);
    query.addBindValue(deviceId);
    if (!query.exec()) {
        m_error = query.lastError().text();
        return false;
    }
    if (query.next())
        return exec(QStringLiteral("UPDATE DevicesInstalled SET Description = ? WHERE rowid = ?"),
                    {description, query.value(0)});
    return exec(
        QStringLiteral("INSERT INTO DevicesInstalled (Device_ID, BoxNumber, Description) VALUES (?, ?, ?)"),
        {deviceId, box, description});
}

bool RollCallStore::deleteDevice(int deviceId, int box) const
{
    // Removes every installed row of that type and box; memberships in RollCall are left as they
    // are.
    return exec(QStringLiteral("DELETE FROM DevicesInstalled WHERE Device_ID = ? AND BoxNumber = ?"),
                {deviceId, box});
}

bool RollCallStore::deleteRollCall(const QString &name) const
{
    return BoundSql::inTransaction(
        m_db,
        [&] {
            // The actions go first, and the memberships are deleted only if that delete succeeds;
            // both commit or fail together.
            return exec(QStringLiteral("DELETE FROM RollcallActions WHERE RollCall = ?"), {name}) &&
                   exec(QStringLiteral("DELETE FROM RollCall WHERE RollCallName = ?"), {name});
        },
        &m_error);
}

std::optional<RollCallStore::Actions> RollCallStore::actions(const QString &name) const
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "SELECT emailRecipients, MacrotoRun FROM RollcallActions WHERE RollCall = ? ORDER BY rowid LIMIT 1"));
    query.addBindValue(name);
    if (!query.exec())
        m_error = query.lastError().text();
    // nullopt when there is no actions row, and also when the query failed.
    if (!query.next())
        return std::nullopt;
    return Actions{query.value(0).toString(), query.value(1).toString()};
}

bool RollCallStore::saveActions(const QString &name, const Actions &actions) const
{
    return BoundSql::inTransaction(
        m_db,
        [&] {
            // Deletes then inserts in one transaction, so saving leaves just the new row for that
            // name.
            return exec(QStringLiteral("DELETE FROM RollcallActions WHERE RollCall = ?"), {name}) &&
                   exec(QStringLiteral("INSERT INTO RollcallActions (RollCall, emailRecipients, MacrotoRun) "
                                       "VALUES (?, ?, ?)"),
                        {name, actions.recipients, actions.macro});
        },
        &m_error);
}
