#pragma once

#include <QDBusConnection>
#include <QObject>

// Whether the desktop's screen saver runs, from org.freedesktop.ScreenSaver on the session bus:
// its ActiveChanged signal where the desktop sends it, and a GetActive question at every look,
// answered without waiting (the answer is there for the next look, a second later). Without the
// service the screen saver counts as never running, and that is told once.
class ScreenSaverWatch : public QObject
{
    Q_OBJECT

public:
    static inline const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
    static inline const QString Path = QStringLiteral("/org/freedesktop/ScreenSaver");
    static inline const QString Interface = QStringLiteral("org.freedesktop.ScreenSaver");

    explicit ScreenSaverWatch(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                              QObject *parent = nullptr);

    // IsScreenSaverRunning: the last answer, and a new question for the next look.
    bool IsScreenSaverRunning();

signals:
    // Once: the screen saver cannot be asked, power saving is off.
    void unavailable(const QString &text);

private slots:
    void activeChanged(bool active);

private:
    void ask();

    QDBusConnection m_bus;
    bool m_active = false;
    bool m_asking = false;
    bool m_told = false;
};
