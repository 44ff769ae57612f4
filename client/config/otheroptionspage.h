#pragma once

#include <QWidget>

class ClientSettings;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The "Other Options" page: the button layout (4, 8, 12, 18 or 24 main buttons), button editing,
// the project name (stored and shown in the caption at every change) and the area test sweep.
class OtherOptionsPage : public QWidget
{
    Q_OBJECT
public:
    explicit OtherOptionsPage(ClientSettings &settings, QWidget *parent = nullptr);

    void load();
    QPushButton *testButton() const { return TestButton; }

signals:
    void edited();
    void projectNameEdited(const QString &name);
    void testRequested();

private:
    void layoutChosen();

    ClientSettings &m_settings;
    QRadioButton *Set4ButtonVersionOption;
    QRadioButton *Set8ButtonVersionOption;
    QRadioButton *Set12ButtonVersionOption;
    QRadioButton *Set18ButtonVersionOption;
    QRadioButton *Set24ButtonVersionOption;
    QCheckBox *editbuttonscheck;
    QLineEdit *ProjectNameTextBox;
    QPushButton *TestButton;
};
