#pragma once

#include <QString>
#include <QTemporaryDir>

// The site folder and per-user settings store of one benchmark run: both in a temporary folder,
// so that a run never reads or writes the user's own site or settings.
class BenchSite
{
public:
    // Before the application object: windows are drawn offscreen unless a platform is named.
    static void useOffscreenUnlessSet();

    // Points VANTOREL_HOME and XDG_CONFIG_HOME into the run's folder.
    BenchSite();
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
