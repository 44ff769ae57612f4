#pragma once

#include <QDialog>

// The client's help (Help → Contents, or F1): what each window of the main window's menus is for.
class HelpContentsForm : public QDialog
{
    Q_OBJECT
public:
    explicit HelpContentsForm(QWidget *parent = nullptr);

    static QString text();
};
