#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// The countdown of the shutdown warning, without the window: the seconds left, the tick that
// counts them and blinks the picture, and the shutdown command when they run out.
class ShutdownCountdown : public QObject
{
    Q_OBJECT

public:
    explicit ShutdownCountdown(QObject *parent = nullptr);

    // Starts the shutdown; true when it was started. Tests set a recorder.
    using ShutdownFunction = std::function<bool(QString *error)>;
    void setShutdown(ShutdownFunction shutdown) { m_shutdown = std::move(shutdown); }

    int remainingSeconds() const { return m_remaining; }
    bool running() const { return ShutdownTimer.isActive(); }
    void CommenceShutDown(int HowmanySeconds);
    void cancel();
    void ShutdownTimer_Timer();

    QTimer ShutdownTimer;

signals:
    // Each tick: the label's text (empty once the command has started) and the picture's state.
    void ticked(const QString &remainingText, bool imageVisible);
    void shutdownStarted();
    void failed(const QString &error);

private:
    ShutdownFunction m_shutdown;
    int m_remaining = 0;
    bool m_imageVisible = true;
};
