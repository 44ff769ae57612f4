#include "monitorcelldelegate.h"

#include <QBrush>
#include <QPainter>

namespace {
// The style's text margin inside a cell.
constexpr int TextMargin = 3;
} // namespace

const QStaticText &MonitorCellDelegate::laidOut(const QString &text, int width,
                                                const QStyleOptionViewItem &option) const
{
    if (!(option.font == m_font) || m_kept.size() >= MaxKept) {
        m_kept.clear();
        m_font = option.font;
    }
    const Key key{text, width};
    auto found = m_kept.constFind(key);
    if (found == m_kept.constEnd()) {
        const QFontMetrics &metrics = option.fontMetrics;
        QStaticText laid(metrics.horizontalAdvance(text) <= width
                             ? text
                             : metrics.elidedText(text, Qt::ElideRight, width));
        laid.setTextFormat(Qt::PlainText);
        laid.setPerformanceHint(QStaticText::AggressiveCaching);
        laid.prepare(QTransform(), option.font);
        found = m_kept.insert(key, laid);
    }
    return *found;
}

void MonitorCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QVariant background = index.data(Qt::BackgroundRole);
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    else if (background.canConvert<QBrush>())
        painter->fillRect(option.rect, background.value<QBrush>());

    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect area = option.rect.adjusted(TextMargin, 0, -TextMargin, 0);
    if (text.isEmpty() || area.width() <= 0)
        return;
    const QVariant foreground = index.data(Qt::ForegroundRole);
    const QColor colour = selected ? option.palette.color(QPalette::HighlightedText)
                                   : (foreground.canConvert<QBrush>() ? foreground.value<QBrush>().color()
                                                                      : option.palette.color(QPalette::Text));
    const QStaticText &laid = laidOut(text, area.width(), option);
    const QPointF topLeft(area.left(), area.top() + (area.height() - option.fontMetrics.height()) / 2.0);
    // The view sets its own pen for the grid lines; the cells leave the painter's font alone.
    painter->setPen(colour);
    painter->drawStaticText(topLeft, laid);
}
