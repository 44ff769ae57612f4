/*
 * Draws each toolbar picture with QPainter on a transparent 32 by 32 pixmap and wraps it in a
 * QIcon. picture prepares the pixmap, antialiasing and a 1-pixel black pen, then hands the painter
 * to the drawing function chosen by the key. Each drawing function works inside that 32-unit
 * square and uses the pen it finds for its outlines. A key that matches none of the six gives a
 * transparent icon.
 */
#include "toolbarpictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The width and height of the pixmap in pixels; every coordinate in the drawing functions assumes
// this size.
constexpr int Side = 32;

void drawDirectControl(QPainter &p)
{
    // A lamp with a switch beside it.
    p.setBrush(QColor(255, 214, 64));
    p.drawEllipse(QRectF(3, 4, 16, 16));
    p.setBrush(QColor(120, 120, 120));
    // The grey base under the lamp.
    p.drawRect(QRectF(8, 20, 6, 6));
    p.setBrush(QColor(60, 90, 160));
    p.drawRoundedRect(QRectF(22, 6, 7, 20), 2, 2);
    p.setBrush(Qt::white);
    // The white inset on the switch body, drawn on top of the blue body so it stays visible.
    p.drawRect(QRectF(23.5, 8, 4, 7));
}

void drawLightLevels(QPainter &p)
{
    // Channel sliders at different levels.
    const int levels[] = {20, 12, 24, 8};
    for (int i = 0; i < 4; ++i) {
        // The sliders are spaced 7 pixels apart, starting at x 4: 4, 11, 18 and 25.
        const qreal x = 4 + i * 7;
        p.setBrush(QColor(70, 70, 70));
        p.drawRect(QRectF(x + 1.5, 3, 2, 26));
        p.setBrush(QColor(255, 190, 40));
        // The 6-pixel knob spans x-0.5 to x+5.5, centred on the 2-pixel track at x+1.5 to x+3.5.
        p.drawRect(QRectF(x - 0.5, 29 - levels[i] - 2, 6, 5));
    }
}

void drawPlanView(QPainter &p)
{
    // A floor plan with two lit indicators.
    p.setBrush(QColor(235, 240, 250));
    p.drawRect(QRectF(3, 4, 26, 24));
    // Two wall lines divide the plan into rooms.
    p.drawLine(QPointF(16, 4), QPointF(16, 18));
    p.drawLine(QPointF(3, 18), QPointF(22, 18));
    p.setBrush(QColor(40, 200, 60));
    p.drawEllipse(QRectF(7, 8, 6, 6));
    p.setBrush(QColor(220, 40, 40));
    p.drawEllipse(QRectF(20, 21, 6, 6));
}

void drawMacros(QPainter &p)
{
    // A list of steps with a run arrow.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 3, 18, 26));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(7, 9 + i * 5), QPointF(19, 9 + i * 5));
    QPainterPath arrow;
    // A closed triangle pointing right, with its tip at (30, 19).
    arrow.moveTo(20, 12);
    arrow.lineTo(30, 19);
    arrow.lineTo(20, 26);
    arrow.closeSubpath();
    p.setBrush(QColor(40, 160, 60));
    p.drawPath(arrow);
}

void drawMonitor(QPainter &p)
{
    // A screen with coloured lines.
    p.setBrush(QColor(30, 30, 40));
    p.drawRoundedRect(QRectF(2, 4, 28, 20), 2, 2);
    const QColor lines[] = {QColor(120, 220, 120), QColor(240, 220, 90), QColor(240, 110, 110)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(lines[i], 2));
        // The lines are 2 pixels thick, and each is 2 pixels longer than the one above it.
        p.drawLine(QPointF(6, 9 + i * 5), QPointF(20 + i * 2, 9 + i * 5));
    }
    // The pen goes back to 1-pixel black so the stand gets the same outline as the other pictures.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(120, 120, 120));
    p.drawRect(QRectF(12, 24, 8, 4));
}

void drawScheduler(QPainter &p)
{
    // A clock face.
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    // A 2-pixel pen draws an 8-pixel hand pointing up and a shorter hand pointing to the lower
    // right.
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(16, 16), QPointF(16, 8));
    p.drawLine(QPointF(16, 16), QPointF(22, 19));
}

} // namespace

namespace ToolbarPictures {

QIcon picture(const QString &key)
{
    QPixmap pixmap(Side, Side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    if (key == QStringLiteral("DirectControl"))
        drawDirectControl(p);
    else if (key == QStringLiteral("LightLevels"))
        drawLightLevels(p);
    else if (key == QStringLiteral("PlanView"))
        drawPlanView(p);
    else if (key == QStringLiteral("Macros"))
        drawMacros(p);
    else if (key == QStringLiteral("Monitor"))
        drawMonitor(p);
    else if (key == QStringLiteral("Scheduler"))
        drawScheduler(p);
    // Painting has to end before the pixmap is handed to QIcon.
    p.end();
    return QIcon(pixmap);
}

} // namespace ToolbarPictures
