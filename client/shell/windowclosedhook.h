#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>

// Calls a function once, when a window is next hidden or closed: one window opening another and
// wanting to know when the operator is done with it.
class WindowClosedHook : public QObject
{
public:
    static void install(QWidget *window, std::function<void()> closed)
    {
        if (!window) {
            if (closed)
                closed();
            return;
        }
        window->installEventFilter(new WindowClosedHook(window, std::move(closed)));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide || event->type() == QEvent::Close) {
            watched->removeEventFilter(this);
            auto closed = std::move(m_closed);
            deleteLater();
            if (closed)
                closed();
        }
        return false;
    }

private:
    WindowClosedHook(QObject *parent, std::function<void()> closed) : QObject(parent), m_closed(std::move(closed)) {}
    std::function<void()> m_closed;
};
