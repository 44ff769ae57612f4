#pragma once

#include <QTemporaryDir>
#include <QString>

// A temporary site folder for one test: VANTOREL_HOME points at it while the object lives,
// and the folder is removed afterwards.
class TempSite
{
public:
    TempSite();
    ~TempSite();
    TempSite(const TempSite &) = delete;
    TempSite &operator=(const TempSite &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

// Pins the shared clock for the life of the object.
class FakeClockGuard
{
public:
    explicit FakeClockGuard(const class QDateTime &moment);
    ~FakeClockGuard();
    FakeClockGuard(const FakeClockGuard &) = delete;
    FakeClockGuard &operator=(const FakeClockGuard &) = delete;
};
