#pragma once

#include "shutdowncountdown.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The daily shutdown's warning: the seconds left, a blinking picture and Cancel, which stops the
// countdown without a shutdown (it comes again the next day).
class ShutdownPCForm : public QWidget
{
    Q_OBJECT

public:
    explicit ShutdownPCForm(ShutdownCountdown::ShutdownFunction shutdown, QWidget *parent = nullptr);

    void CommenceShutDown(int HowmanySeconds);
    ShutdownCountdown &countdown() { return m_countdown; }

    QLabel *Label1;
    QLabel *Label2;
    QLabel *RemainingSecondsLabel;
    QLabel *Image1;
    QPushButton *CancelButton;

private:
    ShutdownCountdown m_countdown;
};
