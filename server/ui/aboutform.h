#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;

// "About": the program's version and build, and a picture strip that scrolls across the window.
// It closes as soon as it loses the focus.
class AboutForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int Twips = 15;
    static constexpr int StripWidth = 14985; // twips
    static constexpr int StripHeight = 255;
    static constexpr int StripRestart = 6500;

    explicit AboutForm(QWidget *parent = nullptr);

    void Timer1_Timer();
    int stripLeft() const { return m_stripLeft; }

    QTimer Timer1;

protected:
    void changeEvent(QEvent *event) override;

private:
    QLabel *versionlabel;
    QLabel *Picture1;
    int m_stripLeft = StripRestart; // twips
};
