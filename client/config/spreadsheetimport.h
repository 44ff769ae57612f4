#pragma once

#include <QSqlDatabase>
#include <QString>

// Imports area and channel names from the workbook AreaChannelNames.XLS in the site folder (name
// matched without regard to letter case), worksheet "sheet1", from row 7 down to the first row
// whose column A is empty: A area, B area name, C channel, D channel name. Every stored area name
// is blanked and every channel name deleted first; an area of the sheet that has a row keeps its
// name followed by one blank, a new one is added without it. One transaction: a workbook that
// cannot be read or a database failure leaves the names as they were.
class SpreadsheetImport
{
public:
    static const QString FileName;
    // The question asked before the import (Yes/No, No the default).
    static const QString Question;

    struct Result
    {
        bool ok = false;
        QString message;
        int areaNames = 0;
        int channelNames = 0;
    };

    SpreadsheetImport(const QSqlDatabase &db, const QString &folder);
    Result run();

private:
    QString findWorkbook() const;

    QSqlDatabase m_db;
    QString m_folder;
};
