/*
 * Shows a fixed-size About window, centred on the primary screen, with the icon, the title, the
 * version text and a picture strip that a 10 ms timer slides leftward along the bottom edge.
 * Positions are kept in twips and divided by Twips (15) only when placed, so the 6500 by 2400 twip
 * window is 433 by 160 pixels. The window closes, and is deleted, once it stops being the active
 * window.
 */
#include "aboutform.h"

#include "serverengine.h"
#include "serverpictures.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

AboutForm::AboutForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(6500 / Twips, 2400 / Twips);

    auto *image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setPixmap(ServerPictures::icon().pixmap(64, 64));
    image1->setGeometry(16, 16, 64, 64);
    auto *title = new QLabel(QStringLiteral("Vantorel Server"), this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    title->setGeometry(96, 20, width() - 110, 30);
    versionlabel = new QLabel(this);
    versionlabel->setObjectName(QStringLiteral("versionlabel"));
    versionlabel->setGeometry(96, 56, width() - 110, 20);
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(ServerPictures::strip(StripWidth / Twips, StripHeight / Twips));
    Picture1->resize(StripWidth / Twips, StripHeight / Twips);

    // Form_Load
    versionlabel->setText(ServerEngine::versionText());
    Picture1->move(m_stripLeft / Twips, height() - 40);
    Timer1.setInterval(10);
    connect(&Timer1, &QTimer::timeout, this, &AboutForm::Timer1_Timer);
    Timer1.start();

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Each tick moves the strip 5 twips, a third of a pixel, so its pixel position changes every third
// tick. Starting at 6500, the window's right edge, it passes below -14985 (the strip's full width)
// after 4298 ticks, about 43 s, and starts again from the right.
void AboutForm::Timer1_Timer()
{
    m_stripLeft -= 5;
    if (m_stripLeft < -StripWidth)
        m_stripLeft = StripRestart;
    Picture1->move(m_stripLeft / Twips, Picture1->y());
}

void AboutForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Only a loss of activation while the window is visible closes it, and the timer is stopped
    // before the close.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) {
        Timer1.stop();
        close();
    }
}
