/*
 * A bordered, opaque, centred label whose colours are set through its palette and remembered for
 * the getters; a left press emits clicked with its area number before the usual label handling
 * runs.
 */
#include "arealabel.h"

#include <QMouseEvent>

AreaLabel::AreaLabel(int area, QWidget *parent)
    : QLabel(parent)
    , m_area(area)
{
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setAlignment(Qt::AlignCenter);
}

void AreaLabel::setColours(const QColor &background, const QColor &text)
{
    m_background = background;
    m_text = text;
    QPalette p = palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    setPalette(p);
}

void AreaLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked(m_area);
    QLabel::mousePressEvent(event);
}
