#pragma once

#include <QWidget>

class QLineEdit;

// The "Passwords" page: a new configuration password and its confirmation. A new password that
// is not made of letters, digits and blanks, or is a number, is refused when the box is left.
class PasswordsPage : public QWidget
{
    Q_OBJECT
public:
    explicit PasswordsPage(QWidget *parent = nullptr);

    QString newPassword() const;
    QString confirmation() const;
    void clear();

private:
    void NewPWDTextbox_LostFocus();

    QLineEdit *NewPWDTextbox;
    QLineEdit *ConfirmPWDTextbox;
};
