/*
 * Paints the client's pictures with QPainter instead of loading files. splash fills a vertical
 * gradient, draws a building of ten by five windows lit in a fixed arithmetic pattern, and a bus
 * line along the foot with six stubs reaching up to the building. logo draws a dark disc with
 * eight rays and a radial-gradient bulb in the middle on a transparent square. credits measures an
 * 11-point font and draws each text centred in its own row of one tall transparent pixmap. Each
 * function builds its own pixmap and painter, and its sizes are fractions of the size it is given.
 */
#include "drawnpictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace DrawnPictures {

namespace {
const QColor Night(0x10, 0x1a, 0x3a);
const QColor Dusk(0x3b, 0x2a, 0x6b);
const QColor Warm(0xff, 0xd8, 0x6b);
const QColor Dim(0x2a, 0x33, 0x55);
} // namespace

QPixmap splash(const QSize &size)
{
    // The pixmap is not cleared first; the gradient fill below covers its whole rectangle.
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, Night);
    sky.setColorAt(1, Dusk);
    p.fillRect(pixmap.rect(), sky);

    // The building: a block of windows, some lit, in a fixed pattern.
    const QRectF building(w * 0.18, h * 0.16, w * 0.64, h * 0.62);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1b, 0x22, 0x3f));
    p.drawRect(building);
    const int columns = 10;
    const int rows = 5;
    const qreal cellW = building.width() / columns;
    const qreal cellH = building.height() / rows;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Lit when (7r + 3c) mod 5 is 0, 1 or 2; since 3c mod 5 runs through all five residues
            // twice over ten columns, each row has exactly six lit windows, e.g. row 0 lights
            // columns 0, 2 and 4.
            const bool lit = ((r * 7 + c * 3) % 5) < 3;
            // Each window is inset 20% from its cell's top-left corner and fills 60% of the cell's
            // width and 55% of its height.
            const QRectF window(building.left() + c * cellW + cellW * 0.2, building.top() + r * cellH + cellH * 0.2,
                                cellW * 0.6, cellH * 0.55);
            if (lit) {
                QRadialGradient glow(window.center(), cellW * 0.5);
                glow.setColorAt(0, QColor(0xff, 0xe9, 0xa8, 70));
                glow.setColorAt(1, QColor(0xff, 0xe9, 0xa8, 0));
                p.setBrush(glow);
                // The glow reaches 20% of a cell beyond the window and is drawn before it, so the
                // window is painted over the glow's centre.
                p.drawRect(window.adjusted(-cellW * 0.2, -cellH * 0.2, cellW * 0.2, cellH * 0.2));
            }
            p.setBrush(lit ? Warm : Dim);
            p.drawRect(window);
        }
    }

    // The bus: one line along the foot of the picture with a device per floor.
    const qreal busY = h * 0.88;
    p.setPen(QPen(QColor(0x7f, 0xd1, 0xff), 2));
    p.drawLine(QPointF(w * 0.06, busY), QPointF(w * 0.94, busY));
    for (int i = 0; i < 6; ++i) {
        // Six stubs spread evenly from 0.12w to 0.88w; at w = 500 they stand at x = 60, 136, 212,
        // 288, 364 and 440.
        const qreal x = w * 0.12 + i * (w * 0.76 / 5);
        p.setPen(QPen(QColor(0x7f, 0xd1, 0xff), 1.5));
        // Each stub runs from the bus up to the building's bottom edge at 0.78h.
        p.drawLine(QPointF(x, busY), QPointF(x, building.bottom()));
        p.setBrush(QColor(0x7f, 0xd1, 0xff));
        // Drawn with the 1.5-pixel pen still set, so each dot is outlined as well as filled.
        p.drawEllipse(QPointF(x, busY), 4, 4);
    }
    return pixmap;
}

QPixmap logo(int side)
{
    QPixmap pixmap(side, side);
    // Transparent so that everything outside the disc shows whatever lies behind the logo.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(side / 2.0, side / 2.0);

    p.setPen(Qt::NoPen);
    p.setBrush(Night);
    p.drawEllipse(centre, side * 0.48, side * 0.48);

    p.setPen(QPen(Warm, side * 0.04, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        // Eight rays at 45-degree steps, each from 0.28 to 0.40 of the side away from the centre,
        // between the bulb of radius 0.2 and the disc edge at 0.48.
        const qreal angle = qDegreesToRadians(i * 45.0);
        const QPointF dir(qCos(angle), qSin(angle));
        p.drawLine(centre + dir * side * 0.28, centre + dir * side * 0.40);
    }
    QRadialGradient bulb(centre, side * 0.2);
    bulb.setColorAt(0, QColor(0xff, 0xf6, 0xd5));
    bulb.setColorAt(1, Warm);
    p.setPen(Qt::NoPen);
    p.setBrush(bulb);
    p.drawEllipse(centre, side * 0.2, side * 0.2);
    return pixmap;
}

QPixmap credits(int width, const QStringList &lines)
{
    QFont font;
    font.setPointSize(11);
    const QFontMetrics metrics(font);
    // Six pixels of spacing added to the font's height give each row.
    const int lineHeight = metrics.height() + 6;
    // One row per text plus one more: drawing starts half a row down, which leaves half a row free
    // above the first text and below the last.
    QPixmap pixmap(width, qMax(1, int(lines.size()) * lineHeight + lineHeight));
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    int y = lineHeight / 2;
    for (const QString &line : lines) {
        QFont lineFont = font;
        // A leading '*' makes the line bold and is then removed from the text drawn.
        lineFont.setBold(line.startsWith(QLatin1Char('*')));
        p.setFont(lineFont);
        p.setPen(QColor(0x20, 0x20, 0x40));
        QString text = line;
        if (text.startsWith(QLatin1Char('*')))
            text.remove(0, 1);
        p.drawText(QRect(0, y, width, lineHeight), Qt::AlignHCenter | Qt::AlignVCenter, text);
        y += lineHeight;
    }
    return pixmap;
}

} // namespace DrawnPictures
