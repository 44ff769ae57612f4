#pragma once

#include <QString>

// The client's version as the splash, the About window and VersionHistory show it.
namespace ProgramVersion {

// "v", major, ".", minor, "  build ", revision: "v6.500  build 50".
QString text();

} // namespace ProgramVersion
