/*
 * Loads one picture for the plan view and paints it stretched into the rectangle that setRect
 * gives it. load() first swaps a Windows metafile for its cached SVG. It then keeps either an SVG
 * renderer or a decoded image, never both, and paint() draws whichever one is held over a white
 * fill.
 */
#include "drawingitem.h"

#include "wmfconverter.h"

#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

namespace {
// A picture larger than this (in pixels) is refused rather than allowed to eat the memory.
constexpr qint64 MaxPixels = 100LL * 1000 * 1000;

bool isSvg(const QString &path)
{
    return path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) ||
           path.endsWith(QStringLiteral(".svgz"), Qt::CaseInsensitive);
}
} // namespace

DrawingItem::DrawingItem()
{
    // A negative z keeps the drawing beneath the indicator items, which use z 10.
    setZValue(-10);
    // The drawing is drawn once per zoom, not at every indicator change.
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
}

DrawingItem::~DrawingItem() = default;

// error is written on every failure path without a null check, so callers must pass a real string.
// Nothing held changes until the new picture has loaded.
bool DrawingItem::load(const QString &path, QString *error)
{
    QString source = path;
    if (WmfConverter::isMetafile(path)) {
        // A metafile shows once WmfConverter has converted it.
        source = WmfConverter::cachedSvg(path);
        if (source.isEmpty()) {
            *error = QStringLiteral("it has not been converted from a Windows metafile");
            return false;
        }
    }
    if (isSvg(source)) {
        auto svg = std::make_unique<QSvgRenderer>(source);
        if (!svg->isValid() || svg->defaultSize().isEmpty()) {
            *error = QStringLiteral("it is not a drawing that can be shown");
            return false;
        }
        m_svg = std::move(svg);
        m_image = QImage();
    } else {
        QImageReader reader(source);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // The size comes from the file's header before decoding. An invalid size, from a format
        // that does not give it, skips the check. Example: 12000 x 9000 is 108,000,000 pixels,
        // over the limit, so the picture is refused without being decoded.
        if (size.isValid() && qint64(size.width()) * size.height() > MaxPixels) {
            *error =
                QStringLiteral("the picture is too large (%1 x %2)").arg(size.width()).arg(size.height());
            return false;
        }
        QImage image = reader.read();
        if (image.isNull()) {
            *error = reader.errorString();
            return false;
        }
        // Premultiplied ARGB32 is the format QPainter draws fastest, and the cache is redrawn at
        // each zoom.
        m_image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        m_svg.reset();
    }
    update();
    return true;
}

bool DrawingItem::hasPicture() const
{
    return m_svg || !m_image.isNull();
}

QSizeF DrawingItem::naturalSize() const
{
    if (m_svg)
        return m_svg->defaultSize();
    return m_image.size();
}

void DrawingItem::setRect(const QRectF &rect)
{
    if (rect == m_rect)
        return;
    // boundingRect() returns m_rect, so the scene must be told before the rect changes.
    prepareGeometryChange();
    m_rect = rect;
}

void DrawingItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // The white fill shows behind any transparent parts of the picture, and alone when nothing is
    // loaded.
    painter->fillRect(m_rect, Qt::white);
    if (m_svg)
        m_svg->render(painter, m_rect);
    else if (!m_image.isNull())
        painter->drawImage(m_rect, m_image);
}
