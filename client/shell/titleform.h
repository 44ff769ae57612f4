#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The splash window: shown from the first moment of start-up until the main window has
// loaded; its progress label tells which start-up step is running.
class TitleForm : public QWidget
{
    Q_OBJECT
public:
    explicit TitleForm(QWidget *parent = nullptr);

    void setProgressText(const QString &text);
    QString progressText() const;
    QString versionText() const;

    // The monitor-history reload drives this bar (range 0..100).
    QProgressBar *LoadMonitorLogProgressBar;

signals:
    void progressTextChanged(const QString &text);

protected:
    bool event(QEvent *event) override;

private:
    QLabel *Image1;
    QLabel *Label1;
    QLabel *versionlabel;
    QLabel *progresslabel;
    QPushButton *Command3;
};
