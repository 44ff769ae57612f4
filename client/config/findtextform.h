#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QTreeWidget;

// The find box of a tree (the macro editor's tree of folders and macros): a small window without
// a title bar. Enter marks in red every entry whose text contains the search text (letter case
// ignored) and shows it; Esc or the X closes the box and clears the marks; clicking elsewhere
// closes it and leaves the marks.
class FindTextForm : public QWidget
{
    Q_OBJECT
public:
    static const QString NotFoundMessage;

    // Opens beside the owner window: 350 twips below and 150 twips right of its top-left corner.
    FindTextForm(QTreeWidget *tree, QWidget *owner);

    QLineEdit *searchBox() const { return Text1; }

    // Clears every mark, then marks the entries that contain text; returns how many matched.
    static int highlight(QTreeWidget *tree, const QString &text);
    static void clearHighlights(QTreeWidget *tree);

public slots:
    void search();
    void closeClearing();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeWidget *m_tree;
    QLabel *Label1;
    QLineEdit *Text1;
    QLabel *XLabel;
};
