/*
 * Sets up a plan-view test site: a ConfigSite directory, the upgraded configuration database,
 * three small PNG pictures, and rows tying a tree of two levels to drawings, indicators, area and
 * preset colours, and names. Setup stops at the first failure and keeps its reason in m_error;
 * m_ready becomes true only once every step has succeeded. exec and value run prepared statements
 * that bind their values in order, and the destructor closes the database.
 */
#include "plansite.h"

#include "configdatabase.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>

PlanSite::PlanSite() : m_site(std::make_unique<ConfigSite>())
{
    // Each early return leaves m_ready false, with m_error saying which step failed.
    if (!m_site->isReady()) {
        m_error = m_site->error();
        return;
    }
    if (!ConfigDatabase::openAndUpgrade(&m_error))
        return;
    // The drawings folder must exist before the pictures are saved into it.
    QDir().mkpath(m_site->path(QStringLiteral("Planview Drawings")));
    // The || chain stops at the first picture that fails to save.
    if (!writePicture(path(QStringLiteral("Planview Drawings/Level 1.png")), 400, 200) ||
        !writePicture(path(QStringLiteral("Planview Drawings/Level 2.png")), 200, 400, Qt::darkGreen) ||
        !writePicture(iconPath(), 12, 12, Qt::yellow)) {
        m_error = QStringLiteral("the drawings could not be written");
        return;
    }
    // Left is quoted because LEFT is an SQL keyword. Row 1 is the root (ChildOf 0) and row 2 hangs
    // under it.
    bool ok = exec(QStringLiteral(
                  "INSERT INTO TreeView (TreeView_ID, Label, ChildOf, SortOrder, WMFFile, \"Left\", "
                  "Width, Top, Height, iconsize) VALUES (1, 'Site', 0, 1, 'Level 1.png', 0, 1, 0.25, "
                  "0.5, 2)")) &&
              exec(QStringLiteral(
                  "INSERT INTO TreeView (TreeView_ID, Label, ChildOf, SortOrder, WMFFile, \"Left\", "
                  "Width, Top, Height, iconsize) VALUES (2, 'Upper', 1, 2, 'Level 2.png', 0.25, 0.5, "
                  "0, 1, 0)")) &&
              exec(QStringLiteral("INSERT INTO WMFFiles (WMFFile) VALUES ('Level 1.png')"));
    // The ID comes from the database. This query runs even when ok is false; an empty result turns
    // into 0.
    m_level1 =
        value(QStringLiteral("SELECT WMFFile_ID FROM WMFFiles WHERE WMFFile = 'Level 1.png'")).toLongLong();
    // Short-circuiting skips these inserts once an earlier one has failed. All three indicators
    // sit on Level 1, two of them in area 2 and one in area 5.
    ok = ok &&
         exec(QStringLiteral(
                  "INSERT INTO PlanIndicators (WMFFile_ID, \"Index\", IndicatorLEFT, IndicatorTOP, Area) "
                  "VALUES (?, 1, 0.1, 0.2, 2), (?, 2, 0.5, 0.5, 2), (?, 3, 0.8, 0.6, 5)"),
              {m_level1, m_level1, m_level1}) &&
         exec(QStringLiteral(
                  "INSERT INTO PlanAreaColours (PlanAreaColour_ID, WMFFile_ID, Area, DefaultColour) "
                  "VALUES (1, ?, 2, ?)"),
              {m_level1, 0xFF0000}) &&
         exec(QStringLiteral("INSERT INTO PlanPresetColours (PlanAreaColour_ID, Preset, Colour, Icon) "
                             "VALUES (1, 1, ?, NULL), (1, 3, ?, ?)"),
              {0x00FF00, 0x00FFFF, iconPath()}) &&
         exec(QStringLiteral("INSERT INTO AreaNames (Area, AreaName) VALUES (2, 'Hall')")) &&
         exec(QStringLiteral("INSERT INTO PresetNames (Area, Preset, PresetName) VALUES (2, 1, 'Bright')"));
    if (!ok) {
        m_error = QStringLiteral("the plan-view rows could not be written");
        return;
    }
    m_ready = true;
}

PlanSite::~PlanSite()
{
    ConfigDatabase::close();
}

QString PlanSite::path(const QString &relative) const
{
    return m_site->path(relative);
}

QString PlanSite::iconPath() const
{
    return m_site->path(QStringLiteral("lamp.png"));
}

bool PlanSite::exec(const QString &sql, const QVariantList &values)
{
    // The values bind to the '?' marks in list order. A statement that fails to prepare or run is
    // logged with its SQL and gives false.
    QSqlQuery q(ConfigDatabase::db());
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

QVariant PlanSite::value(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(ConfigDatabase::db());
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    // Returns column 0 of the first row, or an empty QVariant if the query fails or finds no rows.
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

// Draws a white picture with a 3-pixel frame set in from the edges and a cross through the middle.
// For 400 by 200, the lines fall at y 100 and x 200. QImage::save picks PNG from the file suffix.
bool PlanSite::writePicture(const QString &file, int width, int height, Qt::GlobalColor lines)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(lines, 3));
    p.drawRect(image.rect().adjusted(2, 2, -3, -3));
    p.drawLine(0, height / 2, width, height / 2);
    p.drawLine(width / 2, 0, width / 2, height);
    p.end();
    return image.save(file);
}
