#pragma once

#include "serverchannel.h"

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class ServerLink;

// The server lights of the main window: for the primary and the secondary server a presence
// indicator whose colour is the light (green blinking: answering; red blinking: not answering;
// grey: none configured), a status image whose tooltip says the state, and a warning label while
// the server is unreachable; and the RTSLine box of the line watchdog. Shown in network mode only.
class ServerStatusWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ServerStatusWidget(ServerLink *link, QWidget *parent = nullptr);

    QFrame *PrimaryServerisPresentShape;
    QLabel *PrimaryServerStatusImage;
    QLabel *PrimaryServerWarningLabel;
    QFrame *SecondaryServerisPresentShape;
    QLabel *SecondaryServerStatusImage;
    QLabel *SecondaryServerWarningLabel;
    QCheckBox *RTSCheck;

    static QColor colour(ServerChannel::Light light);

private:
    void refresh();
    static void showServer(const ServerChannel &channel, QFrame *shape, QLabel *image, QLabel *warning);

    ServerLink *m_link;
};
