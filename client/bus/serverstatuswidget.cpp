/*
 * Builds the row of server lights and keeps it in step with the link. The constructor makes three
 * widgets per server (a presence square, a status image and a hidden warning label), adds the RTS
 * box, and lays them all out left to right. refresh runs once at construction and again on every
 * displayChanged from the link. It shows the widget only in network mode and copies each channel's
 * display (light colour, tooltip, warning visibility) onto that server's three widgets. The RTS
 * box follows the line watchdog's rtsChanged signal directly, without going through refresh.
 */
#include "serverstatuswidget.h"

#include "serverlink.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace {

QFrame *presenceShape(const QString &name, QWidget *parent)
{
    // A fixed 12 by 12 square; auto-fill makes the palette's Window colour, set later by
    // showServer, paint the whole square.
    auto *shape = new QFrame(parent);
    shape->setObjectName(name);
    shape->setFixedSize(12, 12);
    shape->setFrameShape(QFrame::Box);
    shape->setAutoFillBackground(true);
    return shape;
}

QLabel *statusImage(const QString &name, QWidget *parent)
{
    auto *image = new QLabel(parent);
    image->setObjectName(name);
    // Both status images use the same standard network-drive icon at 16 pixels, so only their
    // tooltips tell them apart.
    image->setPixmap(QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(16, 16));
    return image;
}

QLabel *warningLabel(const QString &name, const QString &text, QWidget *parent)
{
    // The warning text is read once from the channel here; refresh only shows or hides the label
    // and never changes its text.
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); font-weight: bold;"));
    // Hidden until showServer finds the display's warningShown set.
    label->hide();
    return label;
}

} // namespace

ServerStatusWidget::ServerStatusWidget(ServerLink *link, QWidget *parent)
    : QWidget(parent),
      PrimaryServerisPresentShape(presenceShape(QStringLiteral("PrimaryServerisPresentShape"), this)),
      PrimaryServerStatusImage(statusImage(QStringLiteral("PrimaryServerStatusImage"), this)),
      PrimaryServerWarningLabel(
          warningLabel(QStringLiteral("PrimaryServerWarningLabel"), link->primary().warningText(), this)),
      SecondaryServerisPresentShape(presenceShape(QStringLiteral("SecondaryServerisPresentShape"), this)),
      SecondaryServerStatusImage(statusImage(QStringLiteral("SecondaryServerStatusImage"), this)),
      SecondaryServerWarningLabel(
          warningLabel(QStringLiteral("SecondaryServerWarningLabel"), link->secondary().warningText(), this)),
      RTSCheck(new QCheckBox(QStringLiteral("RTSLine"), this)), m_link(link)
{
    setObjectName(QStringLiteral("ServerStatusWidget"));
    RTSCheck->setObjectName(QStringLiteral("RTSCheck"));
    // The line watchdog drives the box; a click must not.
    RTSCheck->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without focus the box also cannot be toggled from the keyboard, so only rtsChanged changes
    // its state.
    RTSCheck->setFocusPolicy(Qt::NoFocus);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The order of this list is the left-to-right order on screen.
    const QList<QWidget *> parts{PrimaryServerisPresentShape,
                                 PrimaryServerStatusImage,
                                 PrimaryServerWarningLabel,
                                 SecondaryServerisPresentShape,
                                 SecondaryServerStatusImage,
                                 SecondaryServerWarningLabel,
                                 RTSCheck};
    for (QWidget *w : parts)
        layout->addWidget(w);

    // Every later change of light, tooltip, warning or network mode arrives through this signal.
    connect(link, &ServerLink::displayChanged, this, &ServerStatusWidget::refresh);
    connect(&link->lineWatchdog(), &LineWatchdog::rtsChanged, RTSCheck, &QCheckBox::setChecked);
    // Sets the initial state, since no displayChanged has arrived yet; without it the widget would
    // stay visible with default colours until the first change.
    refresh();
}

// Green and Red get pure colours; Grey, and any value outside the three cases, falls through to
// mid grey (128, 128, 128).
QColor ServerStatusWidget::colour(ServerChannel::Light light)
{
    switch (light) {
    case ServerChannel::Light::Green:
        return QColor(0, 255, 0);
    case ServerChannel::Light::Red:
        return QColor(255, 0, 0);
    case ServerChannel::Light::Grey:
        break;
    }
    return QColor(128, 128, 128);
}

void ServerStatusWidget::showServer(const ServerChannel &channel, QFrame *shape, QLabel *image,
                                    QLabel *warning)
{
    const ServerChannel::Display &d = channel.display();
    // Copies the square's current palette and changes only the Window role, so the other colours
    // of the square stay as they were.
    QPalette palette = shape->palette();
    palette.setColor(QPalette::Window, colour(d.light));
    shape->setPalette(palette);
    image->setToolTip(d.toolTip);
    warning->setVisible(d.warningShown);
}

void ServerStatusWidget::refresh()
{
    // Outside network mode the widget is hidden, but both channels are still copied onto it, so it
    // is current when it appears.
    setVisible(m_link->isNetworkMode());
    showServer(m_link->primary(), PrimaryServerisPresentShape, PrimaryServerStatusImage,
               PrimaryServerWarningLabel);
    showServer(m_link->secondary(), SecondaryServerisPresentShape, SecondaryServerStatusImage,
               SecondaryServerWarningLabel);
}
