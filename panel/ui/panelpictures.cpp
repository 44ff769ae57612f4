/*
 * Draws the light bulb with QPainter at any pixel size, every coordinate a fraction of that size,
 * and gathers five sizes into one icon; also sets the white-on-dark-blue palette the panel's
 * windows share.
 */
#include "panelpictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

QPixmap PanelPictures::lightBulbPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // The glass.
    QRadialGradient glow(QPointF(s * 0.45, s * 0.32), s * 0.4);
    glow.setColorAt(0, QColor(255, 255, 200));
    glow.setColorAt(1, QColor(255, 210, 0));
    p.setBrush(glow);
    // The pen is a 32nd of the size wide, so the outline keeps its proportion: 0.5 px at 16 px, 2
    // px at 64 px.
    p.setPen(QPen(QColor(120, 90, 0), s / 32));
    QPainterPath bulb;
    bulb.addEllipse(QRectF(s * 0.2, s * 0.05, s * 0.6, s * 0.6));
    QPainterPath neck;
    neck.addRect(QRectF(s * 0.36, s * 0.5, s * 0.28, s * 0.2));
    // Uniting glass and neck first strokes only their joint contour, with no line where the neck
    // enters the glass.
    p.drawPath(bulb.united(neck));
    // The cap.
    p.setBrush(QColor(150, 150, 160));
    p.setPen(QPen(QColor(70, 70, 80), s / 32));
    p.drawRoundedRect(QRectF(s * 0.35, s * 0.7, s * 0.3, s * 0.2), s * 0.04, s * 0.04);
    p.drawLine(QPointF(s * 0.35, s * 0.77), QPointF(s * 0.65, s * 0.77));
    p.drawLine(QPointF(s * 0.35, s * 0.84), QPointF(s * 0.65, s * 0.84));
    return pixmap;
}

QIcon PanelPictures::lightBulb()
{
    QIcon icon;
    for (int size : {16, 22, 32, 48, 64})
        icon.addPixmap(lightBulbPixmap(size));
    return icon;
}

void PanelPictures::paintDarkBlue(QWidget *window)
{
    // Without auto-fill the widget does not paint its Window colour, and the blue would not show.
    window->setAutoFillBackground(true);
    QPalette blue = window->palette();
    blue.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
    blue.setColor(QPalette::WindowText, Qt::white);
    window->setPalette(blue);
}
