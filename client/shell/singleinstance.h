#pragma once

#include <QLockFile>
#include <QString>

// One running client per site folder: a lock file in the site folder, held while the client
// runs and released when it ends (also when a crashed client left it behind).
class SingleInstance
{
public:
    static const QString Refusal; // the message shown to the second start

    SingleInstance();

    // Takes the lock; false when another client of this site folder holds it, or when the lock
    // file cannot be made at all (refusal() says which).
    bool tryAcquire();
    // After a failed tryAcquire: Refusal when a live client holds the lock, else what is wrong
    // with the site folder.
    QString refusal() const;
    void release();
    bool isHeld() const { return m_lock.isLocked(); }

    static QString lockPath();

private:
    QLockFile m_lock;
};
