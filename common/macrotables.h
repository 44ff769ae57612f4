#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// Reads the macro tables of the configuration database for the programs that run macros, so
// that none of them repeats the tables' names and joins. Names compare without regard to case.
class MacroTables
{
public:
    // One row of Macros.
    struct Macro
    {
        qint64 id = 0;
        QString name;
        bool enabled = false; // any non-zero Enabled counts as true
    };

    // One line of a macro (a MacrosDetails row with the rows it refers to). A reference that is
    // empty or names no row gives empty texts; Null numbers give 0.
    struct Line
    {
        qint64 macroDetailsId = 0;
        QString corvessaRS232;   // Corvessa.CorvessaRS232: 8 characters, one per packet byte
        QString customCodeRS232; // CustomCodes.CustomCodeRS232
        QString prismelRS232;    // PrismelChannelLevels.PrismelRS232
        double delaySeconds = 0; // MacrosDetails.Delay
        QString rollCall;
        QString wavFile; // WAVfiles.WAVFile
        QString subMacro;
        QString cancelMacro;
        QString emailName; // Emails.EmailName
        QString disableMacro;
        QString enableMacro;
        qint64 treeViewId = 0; // MacrosDetails.TreeView_ID
    };

    // The macro of that name; nothing when there is none or the query failed (then *error says
    // why and is otherwise cleared).
    static std::optional<Macro> findMacro(const QSqlDatabase &db, const QString &name,
                                          QString *error = nullptr);

    // Every line of the macro of that name, in line order (ascending MacroDetails_ID), read in
    // one forward pass. An unknown macro or one without lines gives an empty list. Returns false
    // with *error set when the query fails.
    static bool readLines(const QSqlDatabase &db, const QString &macroName, QList<Line> *lines,
                          QString *error = nullptr);

    // A packet column's value as text of byte-valued characters, whether stored as text or blob.
    static QString packetText(const QVariant &value);
};
