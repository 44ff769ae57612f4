/*
 * Builds the password prompt that covers the configuration pages: a masked password box with OK
 * and Cancel in a centred group box, plus a notice. Its OK and Cancel are forwarded as the frame's
 * own okClicked() and cancelClicked() signals; checking the password is left to whoever receives
 * them.
 */
#include "passwordframe.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasswordFrame::PasswordFrame(QWidget *parent)
    : QFrame(parent), PasswordTextbox(new QLineEdit), PWDokButton(new QPushButton(QStringLiteral("OK"))),
      PWDCancelbutton(new QPushButton(QStringLiteral("Cancel")))
{
    setObjectName(QStringLiteral("PWDFrame"));
    // An opaque background keeps the pages beneath from showing through while the frame covers
    // them.
    setAutoFillBackground(true);
    PasswordTextbox->setObjectName(QStringLiteral("PasswordTextbox"));
    PasswordTextbox->setEchoMode(QLineEdit::Password);
    PWDokButton->setObjectName(QStringLiteral("PWDokButton"));
    PWDCancelbutton->setObjectName(QStringLiteral("PWDCancelbutton"));
    // No button is auto-default, so Enter reaches only the password box's returnPressed and
    // okClicked() is emitted once.
    for (QPushButton *button : {PWDokButton, PWDCancelbutton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto *box = new QGroupBox(this);
    auto *grid = new QGridLayout(box);
    auto *label = new QLabel(QStringLiteral("Enter Password"), box);
    label->setBuddy(PasswordTextbox);
    grid->addWidget(label, 0, 0);
    // The box spans columns 1 and 2, matching the OK and Cancel buttons below it.
    grid->addWidget(PasswordTextbox, 0, 1, 1, 2);
    grid->addWidget(PWDokButton, 1, 1);
    grid->addWidget(PWDCancelbutton, 1, 2);
    auto *notice = new QLabel(
        QStringLiteral(
            "You need to enter a Password to configure Vantorel, or see your network administrator"),
        box);
    notice->setWordWrap(true);
    // A wrapped label takes the height its width needs only in a layout of its own height.
    notice->setFixedWidth(400);
    // With the width fixed at 400 the wrapped notice is given the full height that width needs, so
    // no line is clipped.
    notice->setMinimumHeight(notice->heightForWidth(400));
    grid->addWidget(notice, 2, 0, 1, 3);

    auto *outer = new QVBoxLayout(this);
    // Stretches of 1 above and 2 below place the box about a third of the way down the frame.
    outer->addStretch(1);
    outer->addWidget(box, 0, Qt::AlignHCenter);
    outer->addStretch(2);

    // Signal-to-signal connections: Enter in the box and the OK button both emit okClicked().
    connect(PasswordTextbox, &QLineEdit::returnPressed, this, &PasswordFrame::okClicked);
    connect(PWDokButton, &QPushButton::clicked, this, &PasswordFrame::okClicked);
    connect(PWDCancelbutton, &QPushButton::clicked, this, &PasswordFrame::cancelClicked);
}
