#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QPixmap>

// One indicator on the drawing: a marker (a square or a circle in its status colour, with a
// border) or, when its preset maps an icon, that icon at its own size. Its place is kept as a
// fraction of the drawing, so it follows zoom and pan.
class IndicatorItem : public QGraphicsItem
{
public:
    enum class Form
    {
        Square,
        Circle
    };

    explicit IndicatorItem(int index);

    int index() const { return m_index; }

    // Where it stands, as fractions of the drawing.
    double fractionLeft() const { return m_fx; }
    double fractionTop() const { return m_fy; }
    void setFractions(double left, double top);

    // Width and height of the marker in pixels, border in pixels.
    void setMarkerSize(double size, int border);
    double markerSize() const { return m_size; }
    int borderWidth() const { return m_border; }

    void setMarker(Form form, const QColor &colour);
    Form form() const { return m_form; }
    QColor colour() const { return m_colour; }
    // A null pixmap shows the marker again.
    void setIcon(const QPixmap &icon);
    bool showsIcon() const { return !m_icon.isNull(); }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    int m_index;
    double m_fx = 0;
    double m_fy = 0;
    double m_size = 400.0 / 15.0;
    int m_border = 4;
    Form m_form = Form::Square;
    QColor m_colour = Qt::red;
    QPixmap m_icon;
};
