#include "monitorscrollbar.h"

#include <QStyle>
#include <QStyleOptionSlider>

MonitorScrollBar::Look MonitorScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return Look{style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                maximum() > minimum(), value() == minimum(), value() == maximum()};
}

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
    QScrollBar::paintEvent(event);
}
