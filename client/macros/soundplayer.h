#pragma once

#include <QString>
#include <functional>

// The one media player of the client, shared by every macro: playing a file closes whatever the
// player had open, which stops a sound still playing. Tests put a recorder in its place.
class SoundPlayer
{
public:
    // Why a sound could not be played (the path as asked for, and the reason).
    using ProblemReport = std::function<void(const QString &path, const QString &why)>;

    virtual ~SoundPlayer() = default;
    // Closes the open file, opens path and starts playing it without waiting for the end. A file
    // that cannot be opened or played plays nothing; the problem report says why.
    virtual void play(const QString &path) = 0;

    void setProblemReport(ProblemReport report) { m_report = std::move(report); }

protected:
    void reportProblem(const QString &path, const QString &why) const
    {
        if (m_report)
            m_report(path, why);
    }

private:
    ProblemReport m_report;
};
