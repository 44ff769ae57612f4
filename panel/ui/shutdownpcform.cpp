/*
 * Lays out the warning window, kept above other windows, and hands the shutdown command to its
 * ShutdownCountdown, which drives everything after. Each ticked signal shows and raises the
 * window, sets the picture's visibility and, for non-empty text, the remaining-seconds label.
 * CommenceShutDown only passes the seconds on.
 */
#include "shutdownpcform.h"

#include "panelpictures.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

ShutdownPCForm::ShutdownPCForm(ShutdownCountdown::ShutdownFunction shutdown, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      Label1(new QLabel(QStringLiteral("WARNING !"), this)),
      Label2(new QLabel(QStringLiteral("Beamtile has been configured to shut this computer down in "), this)),
      RemainingSecondsLabel(new QLabel(this)), Image1(new QLabel(this)),
      CancelButton(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("ShutdownPCForm"));
    setWindowTitle(QStringLiteral("Shutting Down this PC !"));
    PanelPictures::paintDarkBlue(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    RemainingSecondsLabel->setObjectName(QStringLiteral("RemainingSecondsLabel"));
    Image1->setObjectName(QStringLiteral("Image1"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    QFont big(QStringLiteral("Trebuchet MS"));
    // Both fonts scale with the window's own font: 1.8 times for the heading, 1.4 times for the
    // count.
    big.setPointSizeF(font().pointSizeF() * 1.8);
    big.setBold(true);
    Label1->setFont(big);
    QFont count(QStringLiteral("Trebuchet MS"));
    count.setPointSizeF(font().pointSizeF() * 1.4);
    count.setBold(true);
    RemainingSecondsLabel->setFont(count);
    Label2->setWordWrap(true);
    const QPixmap picture = style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48);
    Image1->setPixmap(picture);
    QSizePolicy keep = Image1->sizePolicy();
    // The picture keeps its space while hidden, so blinking it does not shift the labels.
    keep.setRetainSizeWhenHidden(true);
    Image1->setSizePolicy(keep);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setHorizontalSpacing(16);
    layout->addWidget(Image1, 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(Label1, 0, 1);
    layout->addWidget(Label2, 1, 1);
    layout->addWidget(RemainingSecondsLabel, 2, 1);
    layout->addWidget(CancelButton, 3, 0, 1, 2, Qt::AlignHCenter);
    setMinimumWidth(420);

    m_countdown.setShutdown(std::move(shutdown));
    connect(&m_countdown, &ShutdownCountdown::ticked, this, [this](const QString &text, bool imageVisible) {
        // Showing and raising at every tick brings the warning back in front even after it was
        // covered or closed with the window button while the countdown runs.
        show();
        raise();
        Image1->setVisible(imageVisible);
        // A tick with empty text changes only the picture and leaves the last count in place.
        if (!text.isEmpty())
            RemainingSecondsLabel->setText(text);
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        // The countdown is stopped first; closing alone would let the next tick show the window
        // again.
        m_countdown.cancel();
        close();
    });
}

void ShutdownPCForm::CommenceShutDown(int HowmanySeconds)
{
    m_countdown.CommenceShutDown(HowmanySeconds);
}
