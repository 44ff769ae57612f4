/*
 * Draws the server's pictures with QPainter onto new pixmaps instead of loading them from files: a
 * 32×32 icon, a fixed 56×40 double-headed arrow on grey, and a strip of any size filled with a
 * repeated caption. Each function paints and returns its own pixmap, and nothing is shared between
 * calls.
 */
#include "serverpictures.h"

#include <QPainter>
#include <QPainterPath>

namespace ServerPictures {

QIcon icon()
{
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 255, 128));
    painter.setPen(QPen(QColor(100, 100, 100), 2));
    painter.drawEllipse(QRectF(4, 2, 24, 24));
    painter.setBrush(QColor(128, 128, 255));
    painter.drawRect(QRectF(10, 24, 12, 6));
    return QIcon(p);
}

QPixmap busArrows()
{
    QPixmap p(56, 40);
    p.fill(QColor(100, 100, 100));
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 128), 3));
    painter.drawLine(4, 20, 52, 20);
    QPainterPath left;
    left.moveTo(4, 20);
    left.lineTo(14, 12);
    left.lineTo(14, 28);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(52, 20);
    right.lineTo(42, 12);
    right.lineTo(42, 28);
    right.closeSubpath();
    painter.fillPath(left, QColor(255, 255, 128));
    painter.fillPath(right, QColor(255, 255, 128));
    return p;
}

QPixmap strip(int width, int height)
{
    QPixmap p(width, height);
    p.fill(QColor(100, 100, 100));
    QPainter painter(&p);
    painter.setPen(QColor(255, 255, 128));
    QFont f = painter.font();
    // The font follows the strip's height with 4 px to spare, but never drops below 8 px: a height
    // of 20 gives 16 px, and a height of 10 gives 8 px.
    f.setPixelSize(qMax(8, height - 4));
    painter.setFont(f);
    const QString text = QStringLiteral("Vantorel Server  \u2022  one bus, many clients  \u2022  ");
    const int step = painter.fontMetrics().horizontalAdvance(text);
    // The copies are laid end to end, each in a cell one text advance wide. The last copy runs
    // past the right edge and is clipped by the pixmap.
    for (int x = 0; x < width; x += step)
        painter.drawText(QRect(x, 0, step, height), Qt::AlignVCenter | Qt::AlignLeft, text);
    return p;
}

} // namespace ServerPictures
