#pragma once

#include <QString>
#include <QVariant>

// A legacy spreadsheet workbook (.xls, BIFF) opened for reading through libfreexl.
class XlsWorkbook
{
public:
    explicit XlsWorkbook(const QString &path);
    ~XlsWorkbook();
    XlsWorkbook(const XlsWorkbook &) = delete;
    XlsWorkbook &operator=(const XlsWorkbook &) = delete;

    bool isOpen() const { return m_handle != nullptr; }
    QString errorText() const { return m_error; }

    // Makes the worksheet of that name (letter case ignored) the one cells are read from.
    bool selectSheet(const QString &name);

    // A cell of the selected sheet, row and column counted from 0: a double for a number, a
    // string for text, dates and times, an invalid QVariant for an empty cell or one outside
    // the sheet.
    QVariant cell(unsigned row, unsigned short column) const;

private:
    const void *m_handle = nullptr;
    QString m_error;
    unsigned m_rows = 0;
    unsigned short m_columns = 0;
};
