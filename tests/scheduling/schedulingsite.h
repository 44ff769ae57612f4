#pragma once

#include "configsite.h"
#include "messageboxrecorder.h"
#include "sqlitedatabase.h"

#include <QDate>
#include <QVariant>

#include <memory>

// A site with a blank configuration database open for the scheduling windows' tests, the fake
// clock pinned, the regional forms of en_GB and every message box answered by the recorder.
class SchedulingSite
{
public:
    SchedulingSite(const QDateTime &now, QMessageBox::StandardButton answer = QMessageBox::Yes);
    ~SchedulingSite();

    bool isReady() const { return m_ready; }
    QString error() const { return m_error; }
    QSqlDatabase db() const { return m_db->db(); }
    MessageBoxRecorder &boxes() { return *m_boxes; }

    // Runs a statement with values bound in order; a failure ends the test program.
    QVariant exec(const QString &sql, const QVariantList &values = {});
    // The first column of the first row, invalid when there is none.
    QVariant value(const QString &sql, const QVariantList &values = {});
    int addMacro(const QString &name);
    int addGroup(const QString &name);
    void addGroupDate(int group, const QDate &date);

private:
    std::unique_ptr<ConfigSite> m_site;
    std::unique_ptr<SqliteDatabase> m_db;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    bool m_ready = false;
    QString m_error;
};
