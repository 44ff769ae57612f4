/*
 * A frameless tool window that searches a tree's first column and marks the matches with a red
 * background. The line edit and the X label are both watched by eventFilter, which sends Enter to
 * search and sends Esc or a click on X to closeClearing. keyPressEvent handles Esc when the focus
 * is elsewhere in the box. The window deletes itself once closed, and losing activation closes it
 * without clearing the marks.
 */
#include "findtextform.h"

#include "messagebox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

const QString FindTextForm::NotFoundMessage = QStringLiteral("That text was not found in the tree");

FindTextForm::FindTextForm(QTreeWidget *tree, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), m_tree(tree),
      Label1(new QLabel(QStringLiteral("Find Text:"))), Text1(new QLineEdit),
      XLabel(new QLabel(QStringLiteral("X")))
{
    setObjectName(QStringLiteral("FindTextForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    Text1->setObjectName(QStringLiteral("Text1"));
    XLabel->setObjectName(QStringLiteral("XLabel"));
    XLabel->setCursor(Qt::PointingHandCursor);
    XLabel->installEventFilter(this);
    Text1->installEventFilter(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(Label1);
    layout->addWidget(Text1);
    layout->addWidget(XLabel, 0, Qt::AlignTop);
    // At 15 twips per pixel, integer division gives 10 and 23, so the box sits 10 pixels right of
    // and 23 pixels below the owner's frame corner.
    if (owner)
        move(owner->frameGeometry().topLeft() + QPoint(150 / 15, 350 / 15));
}

void FindTextForm::clearHighlights(QTreeWidget *tree)
{
    // Every item, nested ones included, and every column is reset to the default brush, so no
    // colour survives in any column.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        for (int column = 0; column < tree->columnCount(); ++column)
            (*it)->setBackground(column, QBrush());
    }
}

int FindTextForm::highlight(QTreeWidget *tree, const QString &text)
{
    clearHighlights(tree);
    // An empty search only clears the marks and returns 0, and search then shows no message.
    if (text.isEmpty())
        return 0;
    int found = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (!(*it)->text(0).contains(text, Qt::CaseInsensitive))
            continue;
        (*it)->setBackground(0, QColor(255, 0, 0));
        // Each match is scrolled to in turn, so the last match in tree order is the one left in
        // view.
        tree->scrollToItem(*it);
        ++found;
    }
    return found;
}

void FindTextForm::search()
{
    const QString text = Text1->text();
    if (highlight(m_tree, text) == 0 && !text.isEmpty())
        MessageBox::information(NotFoundMessage, this);
}

void FindTextForm::closeClearing()
{
    clearHighlights(m_tree);
    close();
}

bool FindTextForm::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the release, so nothing else handles the click after the box has
    // closed.
    if (watched == XLabel && event->type() == QEvent::MouseButtonRelease) {
        closeClearing();
        return true;
    }
    // Enter and Esc are this box's own, never the line edit's.
    if (watched == Text1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            search();
            return true;
        }
        if (key == Qt::Key_Escape) {
            closeClearing();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindTextForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeClearing();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FindTextForm::changeEvent(QEvent *event)
{
    // Clicking elsewhere closes the box; the marks stay until the next search.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        close();
    QWidget::changeEvent(event);
}
