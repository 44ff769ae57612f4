/*
 * Builds the frameless splash window: a drawn picture above the title, the version, a progress
 * label, a hidden progress bar and a 1x1 focus button, stacked vertically and centred on the
 * primary screen. setProgressText both shows the text and emits progressTextChanged. event gives
 * the keyboard focus back to the tiny button each time the window is activated.
 */
#include "titleform.h"

#include "drawnpictures.h"
#include "programversion.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TitleForm::TitleForm(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      LoadMonitorLogProgressBar(new QProgressBar(this)), Image1(new QLabel(this)),
      Label1(new QLabel(QStringLiteral("Vantorel"), this)), versionlabel(new QLabel(this)),
      progresslabel(new QLabel(this)), Command3(new QPushButton(this))
{
    setObjectName(QStringLiteral("TitleForm"));
    setWindowTitle(QStringLiteral("Vantorel"));
    // Without this attribute a plain QWidget does not paint the stylesheet's background and
    // border.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#TitleForm { background: #f4f1ea; border: 1px solid #3b2a6b; }"));

    const QSize pictureSize(480, 210);
    Image1->setPixmap(DrawnPictures::splash(pictureSize));
    Image1->setFixedSize(pictureSize);

    QFont big = Label1->font();
    big.setPointSize(26);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setStyleSheet(QStringLiteral("color: #3b2a6b;"));

    versionlabel->setObjectName(QStringLiteral("versionlabel"));
    versionlabel->setText(ProgramVersion::text());
    progresslabel->setObjectName(QStringLiteral("progresslabel"));
    progresslabel->setText(QStringLiteral("loading..."));

    LoadMonitorLogProgressBar->setObjectName(QStringLiteral("LoadMonitorLogProgressBar"));
    LoadMonitorLogProgressBar->setRange(0, 100);
    LoadMonitorLogProgressBar->setTextVisible(false);
    LoadMonitorLogProgressBar->setFixedHeight(10);
    // Stays hidden until the monitor-history reload shows it through its progress callback.
    LoadMonitorLogProgressBar->hide();

    // A button that does nothing and takes every key typed while the client starts.
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setFlat(true);
    // Flat and 1x1, so it is practically invisible, yet StrongFocus still lets it hold the
    // keyboard focus.
    Command3->setFixedSize(1, 1);
    Command3->setFocusPolicy(Qt::StrongFocus);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 12);
    layout->addWidget(Image1);
    auto *text = new QVBoxLayout;
    text->setContentsMargins(18, 6, 18, 0);
    text->addWidget(Label1);
    text->addWidget(versionlabel);
    text->addSpacing(6);
    text->addWidget(progresslabel);
    text->addWidget(LoadMonitorLogProgressBar);
    text->addWidget(Command3);
    layout->addLayout(text);

    // The height comes from the contents; the width is then fixed to the picture plus the
    // one-pixel side margins, 480 + 2 = 482.
    adjustSize();
    setFixedWidth(pictureSize.width() + 2);
    // Centres the window by moving its own centre onto the centre of the screen's available area;
    // skipped when there is no primary screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TitleForm::setProgressText(const QString &text)
{
    progresslabel->setText(text);
    emit progressTextChanged(text);
}

QString TitleForm::progressText() const
{
    return progresslabel->text();
}

QString TitleForm::versionText() const
{
    return versionlabel->text();
}

bool TitleForm::event(QEvent *event)
{
    // Each activation puts the focus back on Command3, so keys typed during start-up reach only
    // that button.
    if (event->type() == QEvent::WindowActivate)
        Command3->setFocus();
    return QWidget::event(event);
}
