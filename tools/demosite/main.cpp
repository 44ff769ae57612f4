// vantorel-demosite: gives the site in VANTOREL_HOME a small demo building, so that a first look at
// the client shows macros running from a button, from the "startup" macro and from a trigger.
// A site that already holds macros is left as it is.

#include "configdatabase.h"
#include "sitefolder.h"
#include "sqlitedatabase.h"
#include "vantorelmodule.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace {

const QString Connection = QStringLiteral("demosite");

struct Seeder
{
    QSqlDatabase db;
    QString error;

    qint64 insert(const QString &table, const QStringList &columns, const QVariantList &values)
    {
        QSqlQuery query(db);
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const QVariant &v : values)
            query.addBindValue(v);
        if (!query.exec() && error.isEmpty())
            error = table + QStringLiteral(": ") + query.lastError().text();
        return query.lastInsertId().toLongLong();
    }

    // A macro of preset recalls, each area of areas to the preset, one line each.
    qint64 macro(const QString &name, const QList<int> &areas, int preset)
    {
        const qint64 id = insert(QStringLiteral("Macros"), {QStringLiteral("Macro"), QStringLiteral("Enabled")},
                                 {name, 1});
        for (int area : areas) {
            // Packets are stored one character per byte, as the macro editor writes them.
            const QString packet = QString::fromLatin1(VantorelModule::PresetPacket(area, preset));
            const qint64 corvessa =
                insert(QStringLiteral("Corvessa"), {QStringLiteral("CorvessaRS232")}, {packet});
            insert(QStringLiteral("MacrosDetails"),
                   {QStringLiteral("Macro_ID"), QStringLiteral("Corvessa_ID"), QStringLiteral("Delay")},
                   {id, corvessa, 0.2});
        }
        return id;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QString path = ConfigDatabase::path();
    SiteFolder::masterDir();
    QString error;
    if (!QFile::exists(path) && !ConfigDatabase::createBlank(path, &error)) {
        err << "vantorel-demosite: cannot create " << path << ": " << error << Qt::endl;
        return 1;
    }
    if (!SqliteDatabase::openNamed(Connection, path, SqliteDatabase::Mode::ReadWrite, &error)) {
        err << "vantorel-demosite: cannot open " << path << ": " << error << Qt::endl;
        return 1;
    }
    int status = 0;
    {
        Seeder s{QSqlDatabase::database(Connection, false), {}};
        QSqlQuery count(s.db);
        if (count.exec(QStringLiteral("SELECT COUNT(*) FROM Macros")) && count.next() && count.value(0).toInt() > 0) {
            err << "vantorel-demosite: " << path << " already holds macros; left as it is" << Qt::endl;
        } else {
            s.db.transaction();
            const QStringList areas = {QStringLiteral("Foyer"),   QStringLiteral("Hall"),
                                       QStringLiteral("Corridor"), QStringLiteral("Office 1"),
                                       QStringLiteral("Office 2"), QStringLiteral("Meeting Room"),
                                       QStringLiteral("Kitchen"), QStringLiteral("Car Park")};
            const QStringList presets = {QStringLiteral("Bright"), QStringLiteral("Medium"), QStringLiteral("Dim"),
                                         QStringLiteral("Off")};
            QList<int> all;
            for (int a = 1; a <= areas.size(); ++a) {
                all << a;
                s.insert(QStringLiteral("AreaNames"), {QStringLiteral("Area"), QStringLiteral("AreaName")},
                         {a, areas.at(a - 1)});
                for (int p = 1; p <= presets.size(); ++p)
                    s.insert(QStringLiteral("PresetNames"),
                             {QStringLiteral("Area"), QStringLiteral("Preset"), QStringLiteral("PresetName")},
                             {a, p, presets.at(p - 1)});
            }
            // The Hall's channels have names; the light levels of the other areas start with a seek.
            const QStringList hallChannels = {QStringLiteral("Downlights"), QStringLiteral("Wall washers"),
                                              QStringLiteral("Stage"), QStringLiteral("Aisle")};
            for (int c = 1; c <= hallChannels.size(); ++c)
                s.insert(QStringLiteral("AreaChannels"),
                         {QStringLiteral("Area"), QStringLiteral("Channel"), QStringLiteral("Channelname")},
                         {2, c, hallChannels.at(c - 1)});
            s.macro(QStringLiteral("startup"), {1}, 1);
            const qint64 allOn = s.macro(QStringLiteral("All On"), all, 1);
            const qint64 allOff = s.macro(QStringLiteral("All Off"), all, 4);
            const qint64 follow = s.macro(QStringLiteral("Corridor follows Hall"), {3}, 2);
            const QStringList buttonColumns = {QStringLiteral("ButtonIndex"), QStringLiteral("Invisible"),
                                               QStringLiteral("Buttonlabel"), QStringLiteral("Macro_ID")};
            s.insert(QStringLiteral("Buttons"), buttonColumns, {1, 0, QStringLiteral("All On"), allOn});
            s.insert(QStringLiteral("Buttons"), buttonColumns, {2, 0, QStringLiteral("All Off"), allOff});
            s.insert(QStringLiteral("Events"),
                     {QStringLiteral("EventName"), QStringLiteral("Area"), QStringLiteral("Preset"),
                      QStringLiteral("Macro_ID")},
                     {QStringLiteral("Hall to Medium"), 2, 2, follow});
            if (s.error.isEmpty()) {
                s.db.commit();
                err << "vantorel-demosite: demo building written to " << path << Qt::endl;
            } else {
                s.db.rollback();
                err << "vantorel-demosite: " << s.error << Qt::endl;
                status = 1;
            }
        }
    }
    SqliteDatabase::closeNamed(Connection);
    return status;
}
