#pragma once

#include <QList>
#include <QString>

class QSettings;

// A settings file as the lines a person wrote, for the programs that keep values of their own in
// it. A value changes on the line that sets it; every other byte of the file (comments, blank
// lines, values quoted or not, the order of the lines) stays as it stands. The settings reader
// would write the whole file anew from what it understood of it, which loses what it did not
// understand (";urp;" after an unquoted value, for one), so no program lets it write.
//
// The lines follow the settings reader's format: "[Section]" headers, "key=value" lines, ";"
// comment lines; a quoted value may hold commas and semicolons and the escapes \" \\ \n \r \t.
class SettingsFile
{
public:
    struct Change
    {
        QString key; // "Section/Name"; without a section, the file's general part
        QString value;
    };

    // The value of key as its last line gives it: an unquoted value as written, up to a ";" that
    // starts it or follows a blank (a comment); a quoted one unescaped, its commas kept. *found
    // says whether a line sets the key.
    static QString read(const QString &path, const QString &key, bool *found);

    // Gives each key its value. A key that already reads its value keeps its line untouched; a
    // changed one has its value replaced on its line (a comment after it stays); a new key goes
    // after the last key of its section, a new section at the end. A file without a change is not
    // written; one with changes is written whole and renamed over the old one, so a crash leaves
    // either file. False, with the reason, when it could not be written.
    static bool write(const QString &path, const QList<Change> &changes, QString *error = nullptr);

    // The same for the file of a settings object, keys taken under its open group; afterwards the
    // object reads the new values.
    static bool write(QSettings &store, const QList<Change> &changes, QString *error = nullptr);

    // The text after "=" that reads back as value: value itself where it can stand unquoted,
    // else quoted and escaped.
    static QByteArray encoded(const QString &value);
};
