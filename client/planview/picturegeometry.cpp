/*
 * Rectangle arithmetic for the drawing's place in the viewport: fitting it, zooming to a dragged
 * band, and converting between pixels and viewport fractions. Nothing is kept between calls;
 * callers pass the current picture rectangle and viewport size.
 */
#include "picturegeometry.h"

#include <cmath>

bool PictureGeometry::zoomToBand(QRectF &picture, const QSizeF &viewport, const QRectF &band)
{
    // Whole pixels, as the band is drawn.
    const double bw = std::round(band.width());
    const double bh = std::round(band.height());
    if (bw < 1 || bh < 1 || picture.width() <= 0 || picture.height() <= 0)
        return false;
    // The band's centre measured from the picture's top-left, in current pixels.
    const double cx = band.center().x() - picture.left();
    const double cy = band.center().y() - picture.top();
    // The longer side of the band fills the matching side of the viewport.
    double r = bw > bh ? viewport.width() / bw : viewport.height() / bh;
    double w = picture.width() * r;
    double h = picture.height() * r;
    if (w > MaxSide || h > MaxSide) {
        // When either side would pass MaxSide, r is chosen so the longer side equals MaxSide
        // exactly, keeping the aspect ratio.
        r = h <= w ? MaxSide / picture.width() : MaxSide / picture.height();
        w = picture.width() * r;
        h = picture.height() * r;
    }
    // The band's centre, scaled by r, lands on the viewport's centre.
    picture = QRectF(viewport.width() * 0.5 - r * cx, viewport.height() * 0.5 - r * cy, w, h);
    return true;
}

QRectF PictureGeometry::zoomToExtents(const QSizeF &natural, const QSizeF &viewport)
{
    // A picture without size fills the viewport.
    if (natural.width() <= 0 || natural.height() <= 0)
        return QRectF(QPointF(0, 0), viewport);
    if (natural.width() > natural.height()) {
        const double r = viewport.width() / natural.width();
        const double h = natural.height() * r;
        // Example: natural 400 x 200 in an 800 x 600 viewport gives r = 2, height 400 and top 100.
        return QRectF(0, (viewport.height() - h) / 2, viewport.width(), h);
    }
    const double r = viewport.height() / natural.height();
    const double w = natural.width() * r;
    return QRectF((viewport.width() - w) / 2, 0, w, viewport.height());
}

QRectF PictureGeometry::apply(const Stored &stored, const QSizeF &viewport)
{
    return QRectF(stored.left * viewport.width(), stored.top * viewport.height(),
                  stored.width * viewport.width(), stored.height * viewport.height());
}

PictureGeometry::Stored PictureGeometry::store(const QRectF &picture, const QSizeF &viewport)
{
    // A viewport without size gives a zero Stored, which isFramed reports as not framed.
    if (viewport.width() <= 0 || viewport.height() <= 0)
        return {};
    return {picture.left() / viewport.width(), picture.width() / viewport.width(),
            picture.top() / viewport.height(), picture.height() / viewport.height()};
}
