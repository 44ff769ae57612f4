#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

// The notice that power saving is suspended: it closes itself after six seconds or at a click.
class MessageForm : public QWidget
{
    Q_OBJECT

public:
    explicit MessageForm(int suspendMinutes, QWidget *parent = nullptr);

    QLabel *Label1;
    QLabel *TimeoutLabel;
    QTimer UnloadMeTimer;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
