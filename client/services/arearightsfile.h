#pragma once

#include <QString>
#include <array>

// The areas this PC must not send to, from the table DoNotSendArea of the area-rights file
// winrights.db in the site folder. A missing or unreadable file blocks nothing.
class AreaRightsFile
{
public:
    static QString path();

    // Reads the file again; rows whose area lies outside 0..255 are passed over.
    void load();

    bool AreaBlocked(int area) const { return area >= 0 && area <= 255 && m_blocked[std::size_t(area)]; }
    bool RightsFileMissing() const { return m_missing; }

private:
    std::array<bool, 256> m_blocked{};
    bool m_missing = true;
};
