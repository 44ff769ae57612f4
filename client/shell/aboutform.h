#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;

// The About window: the version, the logo and the credits scrolling slowly upwards.
class AboutForm : public QDialog
{
    Q_OBJECT
public:
    // Where a credits run starts again, below the visible area (twips).
    static constexpr int RestartTop = 6500;

    explicit AboutForm(QWidget *parent = nullptr);
    ~AboutForm() override;

    QString versionText() const;
    // The credits picture's top edge and height, in twips.
    int creditsTop() const { return m_topTwips; }
    int creditsHeight() const;
    void setCreditsTop(int twips);
    bool isScrolling() const { return Timer1.isActive(); }

public slots:
    // Every 10 ms the credits move up 5 twips, and start again from below once they have
    // left the visible area completely.
    void Timer1_Timer();

protected:
    void done(int result) override;

private:
    QLabel *versionlabel;
    QLabel *Image1;
    QWidget *m_creditsArea;
    QLabel *Picture1;
    QTimer Timer1;
    int m_topTwips = 0;
};
