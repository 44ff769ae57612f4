#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

// Paints a cell of the monitor grid: its background, and its text on one line, cut off with an
// ellipsis when the column is too narrow. A busy bus repaints the grid many times a second, and
// scrolling shows the same texts again and again: each text is laid out once and kept
// (QStaticText), where the style's general item painting would lay it out at every paint.
//
// It also paints the grid lines, as the last column and row of pixels of each cell (the view's
// own grid is off): the view would draw them the height of the whole area it repaints, and the
// raster engine hands a line that long to a pool of threads, waking them for every paint.
class MonitorCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // Texts kept; more are forgotten all at once (a few screens of lines).
    static constexpr int MaxKept = 4096;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    struct Key
    {
        QString text;
        int width = 0;
        bool operator==(const Key &other) const { return width == other.width && text == other.text; }
    };
    friend size_t qHash(const Key &key, size_t seed = 0) { return qHashMulti(seed, key.text, key.width); }

    const QStaticText &laidOut(const QString &text, int width, const QStyleOptionViewItem &option) const;

    mutable QHash<Key, QStaticText> m_kept;
    mutable QFont m_font;
};
