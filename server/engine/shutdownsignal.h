#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (the system shutting down, an operator stopping the service, a test
// ending its server by pid) into a signal on the event loop, so the server closes the way it
// does for the system's shutdown: exit pulse, settings stored, no question asked.
class ShutdownSignal : public QObject
{
    Q_OBJECT

public:
    explicit ShutdownSignal(QObject *parent = nullptr);
    ~ShutdownSignal() override;

signals:
    void requested();

private:
    static void handle(int signal);
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};
