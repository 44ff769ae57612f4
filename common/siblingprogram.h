#pragma once

#include <QString>

// Where the suite's other programs are: in $VANTOREL_BIN_DIR when set (tests, a build tree),
// else in the folder of the running program.
namespace SiblingProgram {

QString path(const QString &name);

} // namespace SiblingProgram
