#pragma once

#include "configsite.h"

#include <QVariantList>
#include <memory>

// A site for the plan view's tests, its configuration database open as MainDb: two drawings in
// "Planview Drawings" (Level 1.png, 400 x 200, and Level 2.png, 200 x 400), the views
// "Site" (1, Level 1 framed whole in the viewport, "Small") and its child "Upper" (2, Level 2),
// and on Level 1 three indicators: 1 and 2 of area 2 ("Hall"), 3 of area 5. Area 2 has a colour
// row on Level 1 (default blue), preset 1 green, preset 3 the icon "lamp.png"; preset 1 is named
// "Bright". Area 5 has no colour row.
class PlanSite
{
public:
    PlanSite();
    ~PlanSite();

    bool isReady() const { return m_ready; }
    QString error() const { return m_error; }
    QString path(const QString &relative) const;
    QString iconPath() const;
    qint64 level1() const { return m_level1; }

    static bool exec(const QString &sql, const QVariantList &values = {});
    static QVariant value(const QString &sql, const QVariantList &values = {});
    // Writes a picture of this size with a few lines on it.
    static bool writePicture(const QString &file, int width, int height, Qt::GlobalColor lines = Qt::black);

private:
    std::unique_ptr<ConfigSite> m_site;
    qint64 m_level1 = 0;
    bool m_ready = false;
    QString m_error;
};
