#pragma once

#include <QObject>
#include <QTimer>

// Shows that the client is alive: HeartBeatTimer ticks every minute and every tenth tick
// asks for the "Vantorel Lives" line (lives()).
class HeartBeat : public QObject
{
    Q_OBJECT
public:
    explicit HeartBeat(QObject *parent = nullptr);

    void start() { HeartBeatTimer.start(); }
    void stop() { HeartBeatTimer.stop(); }
    bool isActive() const { return HeartBeatTimer.isActive(); }

public slots:
    void HeartBeatTimer_Timer();

signals:
    void lives();

private:
    QTimer HeartBeatTimer;
    quint16 HeartBeatCount = 0;
};
