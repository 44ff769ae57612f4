#pragma once

#include <QSqlDatabase>
#include <QString>

// The monitor-log database master/monitorlog.db with its table EventLog.
namespace MonitorLogDatabase {

inline const QString ConnectionName = QStringLiteral("MonitorLog");

QString path();

// Opens (and creates the table EventLog if it is missing) as the connection MonitorLog.
bool open(QString *error);
QSqlDatabase db();
void close();

} // namespace MonitorLogDatabase
