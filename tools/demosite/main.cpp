// vantorel-demosite: gives a new site in VANTOREL_HOME (else the user's own site folder) a small
// demo building, so that a first look at the client shows macros running from a button, from the
// "startup" macro and from a trigger, and a plan view whose indicators follow the presets of the
// rooms. A folder that already holds a site is left alone unless --force is given, and even then
// a site that holds macros is left as it is.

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

// This named connection is used for seeding: it is opened, fetched and closed by this name.
const QString Connection = QStringLiteral("demosite");

// Keeps only the first failure in error and goes on, so main can commit or roll back the whole
// demo once at the end.
struct Seeder
{
    QSqlDatabase db;
    QString error;

    qint64 insert(const QString &table, const QStringList &columns, const QVariantList &values)
    {
        QSqlQuery query(db);
        QStringList marks;
        // There is one ? placeholder per column. Table and column names go straight into the SQL
        // text, and values are bound in the order given, so columns and values must match in count
        // and order.
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const QVariant &v : values)
            query.addBindValue(v);
        // Later failures do not overwrite the first message, which names its table.
        if (!query.exec() && error.isEmpty())
            error = table + QStringLiteral(": ") + query.lastError().text();
        // When an insert fails, lastInsertId() is invalid and toLongLong() gives 0, so dependent
        // rows get 0 as their reference; the recorded error makes main roll all of them back.
        return query.lastInsertId().toLongLong();
    }

    // The ground floor drawing with an indicator in each room, coloured by its preset: Bright
    // yellow, Medium orange, Dim brown, Off grey (any other preset dark red).
    void planView(const QStringList &rooms)
    {
        struct Room
        {
            int x, y, w, h;
        };
        // Foyer, Hall, Corridor, Office 1, Office 2, Meeting Room, Kitchen, Car Park.
        const QList<Room> plan = {{0, 0, 300, 400},     {300, 0, 500, 400},   {0, 400, 1200, 80},
                                  {0, 480, 300, 320},   {300, 480, 300, 320}, {600, 480, 300, 320},
                                  {900, 480, 300, 320}, {800, 0, 400, 400}};
        // The drawing is 1200 by 800 units, and these same sizes scale the indicator positions
        // below.
        QString svg = QStringLiteral(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1200\" height=\"800\" "
            "viewBox=\"0 0 1200 800\">\n<rect width=\"1200\" height=\"800\" fill=\"white\"/>\n");
        // rooms is indexed in step with plan, so it needs at least as many names, and room i
        // becomes area i + 1.
        for (qsizetype i = 0; i < plan.size(); ++i) {
            const Room &r = plan.at(i);
            svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"none\" "
                                  "stroke=\"black\" stroke-width=\"6\"/>\n<text x=\"%5\" y=\"%6\" "
                                  "font-family=\"sans-serif\" font-size=\"28\">%7</text>\n")
                       .arg(r.x)
                       .arg(r.y)
                       .arg(r.w)
                       .arg(r.h)
                       .arg(r.x + 16)
                       .arg(r.y + 40)
                       .arg(rooms.at(i));
        }
        svg += QStringLiteral("</svg>\n");
        // The file is written outside the database transaction, so a later rollback leaves it on
        // disk.
        QFile file(SiteFolder::ensureDir(QStringLiteral("Planview Drawings")) +
                   QStringLiteral("/Ground Floor.svg"));
        // If the drawing fails, error is set and every plan view row is skipped.
        if (!file.open(QIODevice::WriteOnly) || file.write(svg.toUtf8()) < 0) {
            error = QStringLiteral("the demo drawing could not be written");
            return;
        }
        file.close();

        const QString drawing = QStringLiteral("Ground Floor.svg");
        // Left here and Index below are quoted because LEFT and INDEX are SQL keywords.
        const QStringList viewColumns = {QStringLiteral("Label"),   QStringLiteral("ChildOf"),
                                         QStringLiteral("WMFFile"), QStringLiteral("\"Left\""),
                                         QStringLiteral("Width"),   QStringLiteral("Top"),
                                         QStringLiteral("Height"),  QStringLiteral("iconsize")};
        const qint64 ground = insert(QStringLiteral("TreeView"), viewColumns,
                                     {QStringLiteral("Ground Floor"), 0, drawing, 0, 1, 0, 1, 0});
        // The offices, zoomed in: the lower half of the drawing across the viewport.
        const qint64 offices = insert(QStringLiteral("TreeView"), viewColumns,
                                      {QStringLiteral("Offices"), ground, drawing, 0, 1, -1, 2, 0});
        // SortOrder is set to the row's own id after the insert, the first point at which that id
        // is known, so the views sort in the order they were created.
        for (qint64 view : {ground, offices})
            exec(QStringLiteral("UPDATE TreeView SET SortOrder = TreeView_ID WHERE TreeView_ID = ?"), {view});
        const qint64 wmf = insert(QStringLiteral("WMFFiles"), {QStringLiteral("WMFFile")}, {drawing});
        // There is one colour for each of presets 1 to 4, in that order, and the same four are
        // used for every area.
        const QList<qint64> colours = {0x00FFFF, 0x00A5FF, 0x13458B, 0x808080};
        for (qsizetype i = 0; i < plan.size(); ++i) {
            const Room &r = plan.at(i);
            const int area = int(i) + 1;
            // The indicator position is a fraction of the drawing size. For the Foyer (0, 0, 300,
            // 400), left is (0 + 150 − 13) / 1200 ≈ 0.114 and top is (0 + 200 − 13) / 800 ≈ 0.234,
            // which is the room's centre moved 13 units up and left.
            insert(QStringLiteral("PlanIndicators"),
                   {QStringLiteral("WMFFile_ID"), QStringLiteral("\"Index\""),
                    QStringLiteral("IndicatorLEFT"), QStringLiteral("IndicatorTOP"), QStringLiteral("Area")},
                   {wmf, area, (r.x + r.w / 2.0 - 13) / 1200.0, (r.y + r.h / 2.0 - 13) / 800.0, area});
            // Each area gets one PlanAreaColours row holding a default colour, and its four preset
            // colour rows refer to that row's id.
            const qint64 areaColours = insert(
                QStringLiteral("PlanAreaColours"),
                {QStringLiteral("WMFFile_ID"), QStringLiteral("Area"), QStringLiteral("DefaultColour")},
                {wmf, area, 0x000080});
            for (int preset = 1; preset <= 4; ++preset)
                insert(
                    QStringLiteral("PlanPresetColours"),
                    {QStringLiteral("PlanAreaColour_ID"), QStringLiteral("Preset"), QStringLiteral("Colour")},
                    {areaColours, preset, colours.at(preset - 1)});
        }
    }

    // Works like insert() but takes any statement; it also keeps only the first error, without a
    // table name.
    void exec(const QString &sql, const QVariantList &values)
    {
        QSqlQuery query(db);
        query.prepare(sql);
        for (const QVariant &v : values)
            query.addBindValue(v);
        if (!query.exec() && error.isEmpty())
            error = query.lastError().text();
    }

    // A macro of preset recalls, each area of areas to the preset, one line each.
    qint64 macro(const QString &name, const QList<int> &areas, int preset)
    {
        // Every macro is created enabled, and its id links each detail line back to it.
        const qint64 id = insert(QStringLiteral("Macros"), {QStringLiteral("Macro"), QStringLiteral("Enabled")},
                                 {name, 1});
        for (int area : areas) {
            // Packets are stored one character per byte, as the macro editor writes them.
            const QString packet = QString::fromLatin1(VantorelModule::PresetPacket(area, preset));
            // Each packet gets its own Corvessa row, and the detail line refers to that row with a
            // delay of 0.2.
            const qint64 corvessa =
                insert(QStringLiteral("Corvessa"), {QStringLiteral("CorvessaRS232")}, {packet});
            insert(QStringLiteral("MacrosDetails"),
                   {QStringLiteral("Macro_ID"), QStringLiteral("Corvessa_ID"), QStringLiteral("Delay")},
                   {id, corvessa, 0.2});
        }
        return id;
    }
};

const char Usage[] = "usage: vantorel-demosite [--force]\n"
                     "Gives a new site folder ($VANTOREL_HOME, else the user's own) a demo building.\n"
                     "  --force  add it to a site that already exists (one without macros)\n";

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    bool force = false;
    // mid(1) drops the program name. Every argument is checked before anything is read or written.
    const QStringList arguments = app.arguments().mid(1);
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--force")) {
            force = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            out << Usage;
            return 0;
        } else {
            // Nothing is written for an argument it does not know: the default site folder is the
            // user's own.
            err << "vantorel-demosite: unknown argument \"" << argument << "\"\n" << Usage;
            return 2;
        }
    }

    // An existing site is recognised by its configuration database file being present.
    const QString path = ConfigDatabase::path();
    // Without --force, an existing site stops the program with status 1 and nothing is changed.
    if (QFile::exists(path) && !force) {
        err << "vantorel-demosite: " << SiteFolder::root()
            << " already holds a site; nothing written (--force adds the demo building to it)" << Qt::endl;
        return 1;
    }
    SiteFolder::masterDir();
    QString error;
    // A blank database is created only when none exists; with --force, the existing file is used
    // as it is.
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
        // The block ends the Seeder's and the count query's use of the connection before
        // closeNamed() runs.
        Seeder s{QSqlDatabase::database(Connection, false), {}};
        QSqlQuery count(s.db);
        // A site that already has macros is left untouched and the program still exits with status
        // 0. If the count query fails, it is treated like an empty table and seeding goes ahead.
        if (count.exec(QStringLiteral("SELECT COUNT(*) FROM Macros")) && count.next() && count.value(0).toInt() > 0) {
            out << "vantorel-demosite: " << path << " already holds macros; left as it is" << Qt::endl;
        } else {
            // All demo rows go into one transaction, which is committed only when no step recorded
            // an error.
            s.db.transaction();
            const QStringList areas = {QStringLiteral("Foyer"),   QStringLiteral("Hall"),
                                       QStringLiteral("Corridor"), QStringLiteral("Office 1"),
                                       QStringLiteral("Office 2"), QStringLiteral("Meeting Room"),
                                       QStringLiteral("Kitchen"), QStringLiteral("Car Park")};
            const QStringList presets = {QStringLiteral("Bright"), QStringLiteral("Medium"), QStringLiteral("Dim"),
                                         QStringLiteral("Off")};
            QList<int> all;
            // Areas are numbered from 1 in list order (Foyer 1, Hall 2, Corridor 3, through Car
            // Park 8), and each gets the four preset names, 32 PresetNames rows in all. all
            // collects 1 to 8 for the All On and All Off macros.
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
            // Area 2 is the Hall by its place in the list.
            for (int c = 1; c <= hallChannels.size(); ++c)
                s.insert(QStringLiteral("AreaChannels"),
                         {QStringLiteral("Area"), QStringLiteral("Channel"), QStringLiteral("Channelname")},
                         {2, c, hallChannels.at(c - 1)});
            s.planView(areas);
            // The startup macro sets area 1, the Foyer, to preset 1, Bright.
            s.macro(QStringLiteral("startup"), {1}, 1);
            // All On and All Off each hold eight lines, one per area, to presets 1 and 4.
            const qint64 allOn = s.macro(QStringLiteral("All On"), all, 1);
            const qint64 allOff = s.macro(QStringLiteral("All Off"), all, 4);
            // This macro sets area 3, the Corridor, to preset 2, Medium; its id goes into the
            // event row below.
            const qint64 follow = s.macro(QStringLiteral("Corridor follows Hall"), {3}, 2);
            const QStringList buttonColumns = {QStringLiteral("ButtonIndex"), QStringLiteral("Invisible"),
                                               QStringLiteral("Buttonlabel"), QStringLiteral("Macro_ID")};
            s.insert(QStringLiteral("Buttons"), buttonColumns, {1, 0, QStringLiteral("All On"), allOn});
            s.insert(QStringLiteral("Buttons"), buttonColumns, {2, 0, QStringLiteral("All Off"), allOff});
            // The event row names area 2 with preset 2, the Hall at Medium, together with the
            // Corridor macro's id.
            s.insert(QStringLiteral("Events"),
                     {QStringLiteral("EventName"), QStringLiteral("Area"), QStringLiteral("Preset"),
                      QStringLiteral("Macro_ID")},
                     {QStringLiteral("Hall to Medium"), 2, 2, follow});
            // Any recorded error, including a failed drawing write, rolls back every row and exits
            // with status 1.
            if (s.error.isEmpty()) {
                s.db.commit();
                out << "vantorel-demosite: demo building written to the site folder " << SiteFolder::root()
                    << " (" << path << ")" << Qt::endl;
            } else {
                s.db.rollback();
                err << "vantorel-demosite: " << s.error << Qt::endl;
                status = 1;
            }
        }
    }
    // The connection is closed on every path once the open has succeeded, whether rows were
    // written, skipped or rolled back.
    SqliteDatabase::closeNamed(Connection);
    return status;
}
