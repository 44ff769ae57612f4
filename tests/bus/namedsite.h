#pragma once

#include "configsite.h"

#include <QString>

// A site whose configuration database (open as MainDb while the object lives) names a few areas,
// presets and channels, with some rows that have no place in the name tables:
//   area 3 "Foyer", area 0 "Everywhere", area 5 " Hall " (blanks kept), area 300 (no place);
//   presets (3, 2) "Bright", (3, 13) "Dim", (3, 96) "Last", (3, 97) (no place);
//   channels (3, 1) "Downlights", (3, 4) without a name, (3, 256) "Spare" (always "All Channels"),
//   (3, 257) and (0, 1) (no place).
class NamedSite : public ConfigSite
{
public:
    NamedSite();
    ~NamedSite();
    bool isReady() const { return m_ready; }
    QString error() const { return m_error; }

private:
    bool m_ready = false;
    QString m_error;
};
