#pragma once

#include <QFrame>

class QLineEdit;
class QPushButton;

// The frame that covers the configuration pages until the configuration password is given.
// Enter in the password box acts as the frame's OK.
class PasswordFrame : public QFrame
{
    Q_OBJECT
public:
    explicit PasswordFrame(QWidget *parent = nullptr);

    QLineEdit *passwordBox() const { return PasswordTextbox; }
    QPushButton *okButton() const { return PWDokButton; }
    QPushButton *cancelButton() const { return PWDCancelbutton; }

signals:
    void okClicked();
    void cancelClicked();

private:
    QLineEdit *PasswordTextbox;
    QPushButton *PWDokButton;
    QPushButton *PWDCancelbutton;
};
