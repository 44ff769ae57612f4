#include "monitorcelldelegate.h"

#include "monitormodel.h"

#include <QBrush>
#include <QPainter>
#include <QStyle>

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
        // Laid out once; its width tells whether it fits (measuring it first would lay it out twice).
        QStaticText laid(text);
        laid.setTextFormat(Qt::PlainText);
        laid.setPerformanceHint(QStaticText::AggressiveCaching);
        laid.prepare(QTransform(), option.font);
        if (laid.size().width() > width) {
            laid.setText(option.fontMetrics.elidedText(text, Qt::ElideRight, width));
            laid.prepare(QTransform(), option.font);
        }
        found = m_kept.insert(key, laid);
    }
    return *found;
}

void MonitorCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    // The monitor's own model gives its colours and texts as they are kept: no brush, pen or
    // variant is made for every cell of every paint.
    const auto *lines = qobject_cast<const MonitorModel *>(index.model());
    if (!lines) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const MonitorModel::Colours colours = lines->colours(index.row());
    const bool selected = option.state & QStyle::State_Selected;
    // The grid line takes the last column and row of pixels of the cell (see the header).
    const QRect cell = option.rect.adjusted(0, 0, -1, -1);
    if (selected)
        painter->fillRect(cell, option.palette.color(QPalette::Highlight));
    else if (colours.background.isValid())
        painter->fillRect(cell, colours.background);
    if (option.widget) {
        const QColor grid = QColor::fromRgba(static_cast<QRgb>(
            option.widget->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, option.widget)));
        painter->fillRect(QRect(option.rect.right(), option.rect.top(), 1, option.rect.height()), grid);
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width() - 1, 1), grid);
    }

    const QString text = lines->text(index.row(), index.column());
    const QRect area = cell.adjusted(TextMargin, 0, -TextMargin, 0);
    if (text.isEmpty() || area.width() <= 0)
        return;
    const QColor colour = selected ? option.palette.color(QPalette::HighlightedText)
                                   : (colours.text.isValid() ? colours.text : option.palette.color(QPalette::Text));
    const QStaticText &laid = laidOut(text, area.width(), option);
    const QPointF topLeft(area.left(), area.top() + (area.height() - option.fontMetrics.height()) / 2.0);
    // The cells leave the painter's font alone; the pen is only changed when its colour does.
    if (painter->pen().color() != colour || painter->pen().style() != Qt::SolidLine ||
        painter->pen().widthF() > 1)
        painter->setPen(colour);
    painter->drawStaticText(topLeft, laid);
}
