#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class WatchDogProgram;

// The warning window: which host stopped answering, the seconds left before the restart, a
// blinking warning picture and "Cancel !", which ends the watchdog without a restart. It comes
// back to the front at every tick and has no close box: only Cancel ends the warning.
class WatchDogForm : public QWidget
{
    Q_OBJECT

public:
    explicit WatchDogForm(WatchDogProgram *program, QWidget *parent = nullptr);

    // Shows the window; its texts are taken from the program the first time.
    void showWarning();

    QLabel *MsgLabel;
    QLabel *Label2;
    QLabel *CountdownLabel;
    QLabel *Label4;
    QLabel *WarningImage;
    QPushButton *CancelButton;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void bringToFront();

    WatchDogProgram *m_program;
    bool m_loaded = false;
};
