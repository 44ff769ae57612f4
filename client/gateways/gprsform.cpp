/*
 * Builds and runs the SMS communications window: a fixed-width list of modem dialogue lines with a
 * Clear button above it, plus labels for system talk, the last sender's number and the last
 * incoming text. Callers append lines with AddtoCommsList and fill the sender labels with
 * showMessage. A close that comes from the window system goes through Form_QueryUnload, whose
 * confirmed answer emits stopRequested; closes made by the program itself pass straight through.
 */
#include "gprsform.h"

#include "clock.h"
#include "datetext.h"
#include "messagebox.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// Makes a word-wrapped label whose text can be selected and copied with the mouse, and gives it an
// object name.
QLabel *label(const QString &text, const char *name, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

GPRSForm::GPRSForm(QWidget *parent)
    : QWidget(parent, Qt::Window), CommsListbox(new QListWidget(this)),
      ClearListButton(new QPushButton(QStringLiteral("Clear"), this)),
      CommsDialogLabel(label(QStringLiteral("Comms Dialog"), "CommsDialogLabel", this)),
      SystemTalkLabel(label(QString(), "SystemTalkLabel", this)),
      PhoneNumberLabel(label(QString(), "PhoneNumberLabel", this)),
      MessageLabel(label(QString(), "MessageLabel", this))
{
    setObjectName(QStringLiteral("GPRSForm"));
    setWindowTitle(QStringLiteral("SMS Communications"));
    CommsListbox->setObjectName(QStringLiteral("CommsListbox"));
    // A fixed-width font keeps the characters of successive modem lines in columns.
    CommsListbox->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ClearListButton->setObjectName(QStringLiteral("ClearListButton"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(CommsDialogLabel, 0, 0);
    grid->addWidget(ClearListButton, 0, 1, Qt::AlignRight);
    grid->addWidget(CommsListbox, 1, 0, 1, 2);
    grid->addWidget(SystemTalkLabel, 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("From Phone Number"), this), 3, 0);
    grid->addWidget(PhoneNumberLabel, 4, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Last Message in"), this), 5, 0);
    grid->addWidget(MessageLabel, 6, 0, 1, 2);
    // Row 1 holds the list, so all spare height goes to the list and none to the labels.
    grid->setRowStretch(1, 1);
    resize(560, 460);

    connect(ClearListButton, &QPushButton::clicked, this, &GPRSForm::ClearListButton_Click);
}

void GPRSForm::AddtoCommsList(const QString &line)
{
    CommsListbox->addItem(line);
    // With MaxLines at 200, adding the 201st line clears the list. The list then holds only the
    // cleared marker, so that new line is dropped and no scroll is needed.
    if (CommsListbox->count() > MaxLines) {
        ClearListButton_Click();
        return;
    }
    CommsListbox->scrollToBottom();
}

void GPRSForm::ClearListButton_Click()
{
    CommsListbox->clear();
    // The marker is the first item after every clear, whether it came from the button or from the
    // line limit.
    CommsListbox->addItem(QStringLiteral("--Cleared list at ") + DateText::dateTime(Clock::now()));
}

void GPRSForm::showMessage(const QString &number, const QString &text)
{
    PhoneNumberLabel->setText(number);
    // Only leading and trailing whitespace and line ends are removed from the message text.
    MessageLabel->setText(text.trimmed());
}

void GPRSForm::closeEvent(QCloseEvent *event)
{
    // Only the operator's close asks; the client's shutdown closes without a word.
    if (event->spontaneous() && !Form_QueryUnload()) {
        // Ignoring the event keeps the window open, and SMS control keeps running.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool GPRSForm::Form_QueryUnload()
{
    const auto answer =
        MessageBox::show(QMessageBox::Question,
                         QStringLiteral("Closing this window will stop SMS Communications!\n\n"
                                        "Are you sure you wish to stop the SMS Communications feature?"),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No, this);
    // Any answer but Yes keeps the window open.
    if (answer != QMessageBox::Yes)
        return false;
    MessageBox::critical(QStringLiteral("SMS Communications Stopped!\n\n"
                                        "You will need to restart Vantorel if you wish to restart the SMS "
                                        "Communications feature."),
                         this);
    // The signal is sent only on Yes, and only after the notice box has been shown.
    emit stopRequested();
    return true;
}
