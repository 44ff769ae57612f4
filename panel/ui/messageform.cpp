/*
 * Shows a small dark blue window with the number of minutes passed in. A single-shot timer closes
 * it after 6000 ms, and so does the first mouse press on the window or on either label.
 */
#include "messageform.h"

#include "panelpictures.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

MessageForm::MessageForm(int suspendMinutes, QWidget *parent)
    : QWidget(parent, Qt::Window),
      Label1(
          new QLabel(QStringLiteral("PowerSave has been suspended and will automatically resume in"), this)),
      TimeoutLabel(new QLabel(QString::number(suspendMinutes) + QStringLiteral(" minutes"), this))
{
    setObjectName(QStringLiteral("MessageForm"));
    setWindowTitle(QStringLiteral("Beamtile"));
    PanelPictures::paintDarkBlue(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    TimeoutLabel->setObjectName(QStringLiteral("TimeoutLabel"));
    Label1->setWordWrap(true);
    QFont bold = TimeoutLabel->font();
    bold.setBold(true);
    TimeoutLabel->setFont(bold);
    TimeoutLabel->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(Label1);
    layout->addWidget(TimeoutLabel);
    setMinimumWidth(300);
    // Presses on the labels pass through eventFilter, so a click on the text closes the window
    // just like a click on its background.
    Label1->installEventFilter(this);
    TimeoutLabel->installEventFilter(this);
    UnloadMeTimer.setInterval(6000);
    UnloadMeTimer.setSingleShot(true);
    connect(&UnloadMeTimer, &QTimer::timeout, this, &QWidget::close);
    UnloadMeTimer.start();
}

void MessageForm::mousePressEvent(QMouseEvent *)
{
    close();
}

bool MessageForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        close();
        // Returning true consumes the press once the window has been asked to close.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
