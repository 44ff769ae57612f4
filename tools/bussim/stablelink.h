#pragma once

#include <QString>

// A symbolic link with a fixed name to a device whose own name changes from run to run (a
// pseudo-terminal), so that settings can name the port once. Removed again by the destructor,
// unless someone else has pointed it elsewhere meanwhile.
class StableLink
{
public:
    StableLink() = default;
    ~StableLink();
    StableLink(const StableLink &) = delete;
    StableLink &operator=(const StableLink &) = delete;

    // Makes linkPath point at target. An existing symbolic link there (left by an earlier run) is
    // replaced; any other file is left alone and refused.
    bool create(const QString &linkPath, const QString &target, QString *error);
    void remove();

private:
    QString m_link;
    QString m_target;
};
