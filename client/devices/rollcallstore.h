#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// What the roll-call editor reads and writes: the installed bus devices (DevicesInstalled), the
// members of each named roll call (RollCall) and its actions (RollcallActions), with the device
// types and macros it offers. Every value is bound; a failed statement returns false (or an empty
// list) with the reason in lastError().
class RollCallStore
{
public:
    struct Choice
    {
        int id = 0;
        QString name;
    };
    struct Device
    {
        int box = 0;
        QString description;
        int deviceId = 0;
        QString device;
    };
    struct Actions
    {
        QString recipients;
        QString macro;
    };

    explicit RollCallStore(const QSqlDatabase &db) : m_db(db) {}

    QStringList rollCallNames() const;
    // Every device type (showAll), else those with an installed device; ordered by name.
    QList<Choice> deviceTypes(bool showAll) const;
    // The installed devices of a type (0: of every type).
    QList<Device> installed(int deviceId) const;
    QList<Choice> macros() const;

    bool isMember(const QString &name, int deviceId, int box) const;
    bool setMember(const QString &name, int deviceId, int box, bool member) const;
    // Adds the installed device, or renames the one of that type and box.
    bool enterDevice(int deviceId, int box, const QString &description) const;
    bool deleteDevice(int deviceId, int box) const;
    // Deletes the members and the actions of a roll call.
    bool deleteRollCall(const QString &name) const;
    std::optional<Actions> actions(const QString &name) const;
    bool saveActions(const QString &name, const Actions &actions) const;

    QString lastError() const { return m_error; }

private:
    bool exec(const QString &sql, const QVariantList &values) const;

    QSqlDatabase m_db;
    mutable QString m_error;
};
