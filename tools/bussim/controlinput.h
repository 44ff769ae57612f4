#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// Reads control commands, one per line, from a file descriptor (standard input) without
// blocking the event loop.
class ControlInput : public QObject
{
    Q_OBJECT

public:
    explicit ControlInput(int fd = 0, QObject *parent = nullptr);

signals:
    void lineReceived(const QString &line);
    // The writer closed its end; a last line without a newline has been delivered first.
    void ended();

private:
    void readAvailable();

    int m_fd;
    QSocketNotifier *m_notifier;
    QByteArray m_buffer;
};
