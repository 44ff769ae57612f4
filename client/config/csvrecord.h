#pragma once

#include <QString>
#include <QStringList>

// One line of a comma-separated file, cut into its fields. A field that starts with a double
// quote (blanks before it allowed) runs to the closing quote, so a comma inside it is kept, and
// two quotes in a row inside it stand for one. Text after a closing quote up to the next comma is
// kept as well; an unclosed quote runs to the end of the line.
namespace CsvRecord {

QStringList split(const QString &line);

} // namespace CsvRecord
