#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The result database of one roll call start: RollCallResults/<name>.db in the site folder, a
// copy of the blank template (made in code, RollCallResults/.rollcalltemplate.db), one row of
// table RollCallResults per member device. The name becomes a file name only after cleaning, so
// no roll-call name can reach or replace a file outside that folder.
class RollCallResultFile
{
public:
    static inline const QString Folder = QStringLiteral("RollCallResults");

    struct Member
    {
        QString device;     // DeviceTypes.Device
        QString deviceCode; // DeviceTypes.DeviceOpCode
        int box = 0;
        QString description;
    };

    // Letters, digits, blanks, '-' and '_' of the name, blanks trimmed; "RollCall" when nothing
    // is left.
    static QString cleanName(const QString &rollCallName);
    static QString pathFor(const QString &rollCallName);
    // The device code of DeviceTypes.DeviceOpCode as a number (hexadecimal text); -1 when it is
    // no code.
    static int codeValue(const QString &deviceCode);

    // Makes the file anew from the template (replacing an earlier run's file in one rename) and
    // writes a row per member. False with the reason when it could not.
    static bool create(const QString &rollCallName, const QList<Member> &members, QString *error);
    // Records a device's answer in every row of that code and box; false with the reason on
    // failure.
    static bool recordAnswer(const QString &path, int deviceCode, int box, const QString &version,
                             const QDateTime &when, QString *error);
    // How many rows did not answer; -1 with the reason on failure.
    static int silentCount(const QString &path, QString *error);

private:
    static bool ensureTemplate(const QString &path, QString *error);
};
