/*
 * Keeps the monitor's scroll bar from repainting when a range or value change moves nothing on
 * screen, and paints it in horizontal bands. look() captures the slider rectangle and the end
 * flags. paintEvent stores the look it paints, and sliderChange compares the current look with it,
 * so a change that alters no pixel never reaches QScrollBar's own repaint.
 */
#include "monitorscrollbar.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

MonitorScrollBar::Look MonitorScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return Look{style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                maximum() > minimum(), value() == minimum(), value() == maximum()};
}

// Only range and value changes are filtered; other changes always pass. Before the first paint
// there is no look to compare with, so every change passes.
void MonitorScrollBar::sliderChange(SliderChange change)
{
    const bool moved = change == SliderRangeChange || change == SliderValueChange;
    if (moved && m_hasPainted && look() == m_painted)
        return;
    QScrollBar::sliderChange(change);
}

void MonitorScrollBar::paintEvent(QPaintEvent *event)
{
    m_painted = look();
    m_hasPainted = true;
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    // The part under the mouse shows hovered, or pressed while the button is down on it.
    if (underMouse()) {
        option.activeSubControls =
            style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, mapFromGlobal(QCursor::pos()), this);
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            option.state |= QStyle::State_Sunken;
    }
    if (isSliderDown()) {
        option.activeSubControls = QStyle::SC_ScrollBarSlider;
        option.state |= QStyle::State_Sunken;
    }
    QPainter painter(this);
    const QRect area = event->rect();
    const int band = orientation() == Qt::Vertical ? BandHeight : area.height();
    // Each pass clips to one band and the style draws the whole control into it. A 130-pixel
    // update rect gives clips of 48, 48 and 34 pixels; a horizontal bar uses the full height as
    // its band, so it takes a single pass.
    for (int top = area.top(); top <= area.bottom(); top += band) {
        painter.setClipRect(QRect(area.left(), top, area.width(), qMin(band, area.bottom() - top + 1)));
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    }
}
