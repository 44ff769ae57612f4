/*
 * Builds the "Passwords" page with masked boxes for a new configuration password and its
 * confirmation, and exposes their texts and a clear() for the code that saves the password. When
 * editing of the new password finishes, ConfigPassword::acceptableNew() checks it; a refused text
 * brings a warning and is wiped.
 */
#include "passwordspage.h"

#include "configpassword.h"
#include "messagebox.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

PasswordsPage::PasswordsPage(QWidget *parent)
    : QWidget(parent), NewPWDTextbox(new QLineEdit), ConfirmPWDTextbox(new QLineEdit)
{
    NewPWDTextbox->setObjectName(QStringLiteral("NewPWDTextbox"));
    ConfirmPWDTextbox->setObjectName(QStringLiteral("ConfirmPWDTextbox"));
    for (QLineEdit *box : {NewPWDTextbox, ConfirmPWDTextbox})
        box->setEchoMode(QLineEdit::Password);

    auto *frame = new QGroupBox(QStringLiteral("Change Password"), this);
    auto *form = new QFormLayout(frame);
    form->addRow(QStringLiteral("New Password"), NewPWDTextbox);
    form->addRow(QStringLiteral("Confirm Password"), ConfirmPWDTextbox);
    // A row of one widget spans the whole form width.
    form->addRow(
        new QLabel(QStringLiteral("this is the Password required to access these config pages"), frame));
    auto *page = new QVBoxLayout(this);
    page->addWidget(frame);
    page->addStretch(1);

    // Enter moves on to the confirmation.
    connect(NewPWDTextbox, &QLineEdit::returnPressed, ConfirmPWDTextbox,
            [this] { ConfirmPWDTextbox->setFocus(); });
    // editingFinished comes both on focus loss and on Enter, so Enter validates the new password
    // as well as moving to the confirmation.
    connect(NewPWDTextbox, &QLineEdit::editingFinished, this, &PasswordsPage::NewPWDTextbox_LostFocus);
}

QString PasswordsPage::newPassword() const
{
    return NewPWDTextbox->text();
}

QString PasswordsPage::confirmation() const
{
    return ConfirmPWDTextbox->text();
}

void PasswordsPage::clear()
{
    NewPWDTextbox->clear();
    ConfirmPWDTextbox->clear();
}

void PasswordsPage::NewPWDTextbox_LostFocus()
{
    // An acceptable text is kept as it is; the confirmation is never checked here.
    if (ConfigPassword::acceptableNew(NewPWDTextbox->text()))
        return;
    MessageBox::show(QMessageBox::Warning, ConfigPassword::InvalidNewMessage, QMessageBox::Ok,
                     QMessageBox::NoButton, this);
    // Clearing after the warning means a refused password cannot remain in the box.
    NewPWDTextbox->clear();
}
