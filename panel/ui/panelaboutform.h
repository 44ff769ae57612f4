#pragma once

#include <QDialog>

class QLabel;

// "About": the program and its build number.
class PanelAboutForm : public QDialog
{
    Q_OBJECT

public:
    explicit PanelAboutForm(QWidget *parent = nullptr);

    QLabel *BuildLabel;
};
