/*
 * Splits one line by walking it once with a single index. For each field it looks past leading
 * blanks, reads a quoted part if one starts there, then adds raw text up to the next comma.
 */
#include "csvrecord.h"

namespace CsvRecord {

QStringList split(const QString &line)
{
    QStringList fields;
    QString field;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (true) {
        field.clear();
        qsizetype start = i;
        // The blanks are only looked past: for an unquoted field i stays where it was, so " a,b"
        // gives " a" and "b".
        while (start < n && line.at(start) == QLatin1Char(' '))
            ++start;
        if (start < n && line.at(start) == QLatin1Char('"')) {
            i = start + 1;
            while (i < n) {
                if (line.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && line.at(i + 1) == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line.at(i++);
            }
        }
        while (i < n && line.at(i) != QLatin1Char(','))
            field += line.at(i++);
        fields << field;
        // A trailing comma yields one more, empty field: "a," gives "a" and "". An empty line
        // gives a single empty field.
        if (i >= n)
            break;
        ++i; // the comma
    }
    return fields;
}

} // namespace CsvRecord
