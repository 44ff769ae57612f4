#pragma once

#include "taskloommessage.h"

#include <QMutex>

// Writes whole protocol messages to one file descriptor (taskloom's standard output), from any
// thread: every object thread sends its own events, and a message is never interleaved with another.
// Once a write fails (the client has gone) every later send fails at once.
class MessageWriter
{
public:
    explicit MessageWriter(int fd) : m_fd(fd) {}

    bool send(const TaskloomMessage &message);
    bool isBroken() const;

private:
    mutable QMutex m_mutex;
    int m_fd;
    bool m_broken = false;
};
