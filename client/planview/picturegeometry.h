#pragma once

#include <QRectF>
#include <QSizeF>

// Where the drawing lies in the viewport: its left, top, width and height in viewport pixels.
// Zoom and pan are nothing but this rectangle; a stored view keeps it as fractions of the
// viewport, so that it looks the same in a window of any size.
class PictureGeometry
{
public:
    // The largest width or height a zoom gives the drawing (245000 twips).
    static constexpr double MaxSide = 245000.0 / 15.0;

    struct Stored
    {
        double left = 0;
        double width = 0;
        double top = 0;
        double height = 0;
        bool isFramed() const { return width > 0 && height > 0; }
    };

    // The rubber band from (x1, y1) to (x2, y2), in viewport pixels. A band not dragged to the
    // right and downwards by at least one pixel each leaves the picture as it is (false).
    static bool zoomToBand(QRectF &picture, const QSizeF &viewport, const QRectF &band);
    // The drawing fitted by its own longer side and centred along the other.
    static QRectF zoomToExtents(const QSizeF &natural, const QSizeF &viewport);
    static QRectF apply(const Stored &stored, const QSizeF &viewport);
    static Stored store(const QRectF &picture, const QSizeF &viewport);
};
