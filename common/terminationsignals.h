#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (the system shutting down, an operator stopping a service, a test
// ending a program by pid) into a Qt signal on the event loop, so the program ends in order
// through its event loop instead of dying in the middle of a write. One instance per process.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;
    bool isValid() const { return m_notifier != nullptr; }
    // A signal has arrived (it stays set), for a program that asks before its event loop runs.
    bool requested() const { return m_requested; }

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
    bool m_requested = false;
};
