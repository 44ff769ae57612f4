/*
 * Draws one indicator as a bordered square or circle, or as an icon when one is set. The icon
 * replaces the marker in both boundingRect() and paint(). The fractions are only stored here, for
 * the plan view to place the item.
 */
#include "indicatoritem.h"

#include <QPainter>
#include <QPalette>

IndicatorItem::IndicatorItem(int index) : m_index(index)
{
    setZValue(10);
    setToolTip(QStringLiteral("Indicator ") + QString::number(index));
}

void IndicatorItem::setFractions(double left, double top)
{
    m_fx = left;
    m_fy = top;
}

void IndicatorItem::setMarkerSize(double size, int border)
{
    // The marker size is the bounding rect whenever no icon is shown, so geometry changes.
    prepareGeometryChange();
    m_size = size;
    m_border = border;
}

void IndicatorItem::setMarker(Form form, const QColor &colour)
{
    if (form == m_form && colour == m_colour)
        return;
    m_form = form;
    m_colour = colour;
    update();
}

void IndicatorItem::setIcon(const QPixmap &icon)
{
    if (icon.isNull() && m_icon.isNull())
        return;
    // The bounding rect switches between the icon's size and the marker's size, so geometry can
    // change even when one icon replaces another. Clearing an icon that is already empty does
    // nothing.
    prepareGeometryChange();
    m_icon = icon;
}

QRectF IndicatorItem::boundingRect() const
{
    if (!m_icon.isNull())
        return QRectF(QPointF(0, 0), m_icon.deviceIndependentSize());
    return QRectF(0, 0, m_size, m_size);
}

void IndicatorItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!m_icon.isNull()) {
        painter->drawPixmap(QPointF(0, 0), m_icon);
        return;
    }
    // The border lies inside the marker, as a shape's border does.
    const double half = m_border / 2.0;
    // Example: size 400/15 (about 26.67) with border 4 gives a rect from 2 to about 24.67. The
    // outer edge of the 4-pixel pen then lies on the item's bounds.
    const QRectF r = QRectF(0, 0, m_size, m_size).adjusted(half, half, -half, -half);
    painter->setPen(m_border > 0 ? QPen(QPalette().color(QPalette::WindowText), m_border) : QPen(Qt::NoPen));
    painter->setBrush(m_colour);
    if (m_form == Form::Circle) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->drawEllipse(r);
    } else {
        painter->drawRect(r);
    }
}
