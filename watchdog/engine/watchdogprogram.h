#pragma once

#include "warningcountdown.h"

#include <QObject>
#include <QString>
#include <functional>

// What the watchdog program holds once for all its objects: the host's name, the program's title,
// the warning countdown and the restart. Every object shares it, as its host's calls arrive one
// after the other on the program's one thread.
class WatchDogProgram : public QObject
{
    Q_OBJECT

public:
    explicit WatchDogProgram(QObject *parent = nullptr);

    // The forced restart; true when it was asked for. Tests set a recorder.
    using RestartFunction = std::function<bool(QString *error)>;
    void setRestart(RestartFunction restart) { m_restart = std::move(restart); }

    QString HostName;
    // "WatchDog for " and the host's name; the program's name until a host names itself.
    QString title() const;
    void setHostName(const QString &name);

    WarningCountdown &countdown() { return m_countdown; }
    bool warningShown() const { return m_warningShown; }
    int restartRequests() const { return m_restartRequests; }

    // Shows the warning window and starts its countdown. The restart is always forced.
    void RebootPC(bool useForce);
    // Ends the program at once; no restart follows.
    void end(const QString &reason);

signals:
    void titleChanged(const QString &title);
    // The warning window is to be shown (created at the first).
    void warningRequested();
    void ended(const QString &reason);
    // A line for the program's log (standard error).
    void logLine(const QString &text);

private:
    void requestRestart();

    WarningCountdown m_countdown;
    RestartFunction m_restart;
    bool m_warningShown = false;
    int m_restartRequests = 0;
};
