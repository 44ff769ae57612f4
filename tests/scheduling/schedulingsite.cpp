/*
 * A scheduling test fixture that fakes the clock, pins date text to British English, sets up a
 * config site and opens a read-write SQLite connection on its database. Helpers run SQL with
 * positional values and add macros, groups and group dates, returning new row ids where there are
 * any. The destructor undoes the setup in reverse order.
 */
#include "schedulingsite.h"

#include "clock.h"
#include "configdatabase.h"
#include "datetext.h"

#include <QSqlError>
#include <QSqlQuery>

SchedulingSite::SchedulingSite(const QDateTime &now, QMessageBox::StandardButton answer)
    : m_site(std::make_unique<ConfigSite>()), m_boxes(std::make_unique<MessageBoxRecorder>(answer))
{
    // The clock and locale are set before the readiness check, so the destructor resets them even
    // when the site fails.
    Clock::setFake(now);
    DateText::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    if (!m_site->isReady()) {
        m_error = m_site->error();
        // On failure m_db stays null and m_ready stays false.
        return;
    }
    m_db = std::make_unique<SqliteDatabase>(ConfigDatabase::path(), SqliteDatabase::Mode::ReadWrite);
    m_ready = m_db->isOpen();
    m_error = m_db->errorText();
}

SchedulingSite::~SchedulingSite()
{
    // Teardown runs in reverse of construction, and the global clock and locale go last.
    m_boxes.reset();
    m_db.reset();
    m_site.reset();
    DateText::resetLocale();
    Clock::clearFake();
}

namespace {

// Runs a statement with values bound in order; a failure ends the test program.
QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q;
}

} // namespace

QVariant SchedulingSite::exec(const QString &sql, const QVariantList &values)
{
    // The inserted row's id, which addMacro and addGroup turn into an int.
    return run(db(), sql, values).lastInsertId();
}

QVariant SchedulingSite::value(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = run(db(), sql, values);
    // Only the first column of the first row is read; an empty result gives an invalid QVariant.
    return q.next() ? q.value(0) : QVariant();
}

int SchedulingSite::addMacro(const QString &name)
{
    return exec(QStringLiteral("INSERT INTO Macros (Macro) VALUES (?)"), {name}).toInt();
}

int SchedulingSite::addGroup(const QString &name)
{
    return exec(QStringLiteral("INSERT INTO ScheduleGroups (ScheduleGroup) VALUES (?)"), {name}).toInt();
}

void SchedulingSite::addGroupDate(int group, const QDate &date)
{
    // The date is stored as ISO text in yyyy-MM-dd form.
    exec(QStringLiteral("INSERT INTO ScheduleGroupDates (ScheduleGroup_ID, ScheduleGroupDate) VALUES (?, ?)"),
         {group, date.toString(Qt::ISODate)});
}
