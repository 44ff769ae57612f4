/*
 * Builds the always-on-top warning window and ties it to the program's countdown: counted updates
 * the number, tick raises the window and blinks the picture, and Cancel ends the program. The
 * first showWarning fills the texts from the host name and the current TimeOut, and every call
 * brings the window forward. A close from the window system is refused.
 */
#include "watchdogform.h"

#include "watchdogprogram.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

WatchDogForm::WatchDogForm(WatchDogProgram *program, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      MsgLabel(new QLabel(this)), Label2(new QLabel(QStringLiteral("PC will be restarted in:"), this)),
      CountdownLabel(new QLabel(this)), Label4(new QLabel(QStringLiteral("seconds"), this)),
      WarningImage(new QLabel(this)), CancelButton(new QPushButton(QStringLiteral("Cancel !"), this)),
      m_program(program)
{
    setObjectName(QStringLiteral("WatchDogForm"));
    setWindowTitle(QStringLiteral("WatchDog !"));
    MsgLabel->setObjectName(QStringLiteral("MsgLabel"));
    Label2->setObjectName(QStringLiteral("Label2"));
    CountdownLabel->setObjectName(QStringLiteral("CountdownLabel"));
    Label4->setObjectName(QStringLiteral("Label4"));
    WarningImage->setObjectName(QStringLiteral("WarningImage"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    QFont messageFont = MsgLabel->font();
    messageFont.setBold(true);
    messageFont.setPointSizeF(messageFont.pointSizeF() * 1.3);
    MsgLabel->setFont(messageFont);
    MsgLabel->setWordWrap(true);
    QFont countFont = CountdownLabel->font();
    countFont.setBold(true);
    countFont.setPointSizeF(countFont.pointSizeF() * 2.5);
    CountdownLabel->setFont(countFont);
    CountdownLabel->setStyleSheet(QStringLiteral("color: #C00000"));
    CountdownLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for three digits, so the label keeps its width as the count drops, e.g. from 60 to 9.
    CountdownLabel->setMinimumWidth(CountdownLabel->fontMetrics().horizontalAdvance(QStringLiteral("000")));
    // Hidden and shown, the picture keeps its room so that nothing moves while it blinks.
    const QPixmap picture = style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(64, 64);
    WarningImage->setPixmap(picture);
    // Dividing by the device pixel ratio gives logical pixels: at a ratio of 2, a 128-pixel pixmap
    // takes 64.
    WarningImage->setFixedSize(picture.size() / picture.devicePixelRatio());
    QSizePolicy keep = WarningImage->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    WarningImage->setSizePolicy(keep);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(12);
    // The picture spans rows 0 and 1 of column 0, Cancel spans all four columns of row 2, and the
    // stretch of column 3 takes any extra width.
    layout->addWidget(WarningImage, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(MsgLabel, 0, 1, 1, 3);
    layout->addWidget(Label2, 1, 1);
    layout->addWidget(CountdownLabel, 1, 2);
    layout->addWidget(Label4, 1, 3);
    layout->addWidget(CancelButton, 2, 0, 1, 4, Qt::AlignHCenter);
    layout->setColumnStretch(3, 1);
    setMinimumWidth(480);

    WarningCountdown &countdown = program->countdown();
    // With CountdownLabel as the context, the connection ends when the label is deleted.
    connect(&countdown, &WarningCountdown::counted, CountdownLabel,
            [this](int seconds) { CountdownLabel->setText(QString::number(seconds)); });
    connect(&countdown, &WarningCountdown::tick, this, [this](bool imageVisible) {
        bringToFront();
        WarningImage->setVisible(imageVisible);
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] { m_program->end(QStringLiteral("Cancel")); });
}

void WatchDogForm::Form_Load()
{
    // Set first, so that later calls keep these texts; a host name set after the first warning
    // does not reach the window.
    m_loaded = true;
    MsgLabel->setText(QStringLiteral("The host application ") + m_program->HostName +
                      QStringLiteral(" is not responding"));
    setWindowTitle(QStringLiteral("WatchDog for ") + m_program->HostName);
    // Shows the starting seconds until the first tick's counted replaces them.
    CountdownLabel->setText(QString::number(m_program->countdown().TimeOut));
}

void WatchDogForm::showWarning()
{
    if (!m_loaded)
        Form_Load();
    bringToFront();
}

void WatchDogForm::bringToFront()
{
    show();
    raise();
    activateWindow();
}

void WatchDogForm::closeEvent(QCloseEvent *event)
{
    // The window manager's close is no answer: the warning goes on until Cancel or the restart.
    if (event->spontaneous())
        event->ignore();
    else
        event->accept();
}
