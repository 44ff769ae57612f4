#pragma once

#include <QGraphicsItem>
#include <QImage>
#include <QSizeF>
#include <memory>

class QSvgRenderer;

// The drawing of the plan view, stretched to the picture rectangle that zoom and the stored view
// give it. Raster pictures through QImageReader, SVG through QtSvg, Windows metafiles as the SVG
// that WmfConverter made of them.
class DrawingItem : public QGraphicsItem
{
public:
    DrawingItem();
    ~DrawingItem() override;

    // Loads the picture; on failure the item keeps what it showed and says why. A metafile
    // loads only once it is converted.
    bool load(const QString &path, QString *error);
    bool hasPicture() const;
    // The picture's own size in pixels.
    QSizeF naturalSize() const;

    void setRect(const QRectF &rect);
    QRectF rect() const { return m_rect; }

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QRectF m_rect;
    QImage m_image;
    std::unique_ptr<QSvgRenderer> m_svg;
};
