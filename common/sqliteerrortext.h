#pragma once

#include <QString>

class QSqlError;

// What a failed SQLite statement means, in words an operator reads.
class SqliteErrorText
{
public:
    // "the disk is full", "the file is damaged", ... for the SQLite result codes that mean
    // something outside the program; otherwise SQLite's own text, without the driver's
    // "Unable to fetch row" and the like, which add nothing to it.
    static QString plain(const QSqlError &error);
};
