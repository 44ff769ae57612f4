/*
 * Wraps a FreeXL handle for reading one worksheet of an .xls file. The constructor opens the file
 * and keeps either the handle or an error text. selectSheet must succeed before cell returns
 * anything, because it sets the active sheet and its dimensions. The destructor closes the handle.
 */
#include "xlsworkbook.h"

#include <QFile>
#include <freexl.h>

XlsWorkbook::XlsWorkbook(const QString &path)
{
    const void *handle = nullptr;
    // encodeName turns the path into the local file-system encoding as the C string FreeXL takes.
    const int result = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (result != FREEXL_OK) {
        // A handle returned along with a failing result is closed here, and m_handle stays null,
        // so the other methods return nothing.
        if (handle)
            freexl_close(handle);
        m_error = result == FREEXL_FILE_NOT_FOUND
                      ? QStringLiteral("the file cannot be opened")
                      : QStringLiteral("it is not a workbook that can be read (%1)").arg(result);
        return;
    }
    m_handle = handle;
}

XlsWorkbook::~XlsWorkbook()
{
    if (m_handle)
        freexl_close(m_handle);
}

bool XlsWorkbook::selectSheet(const QString &name)
{
    if (!m_handle)
        return false;
    unsigned count = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return false;
    // Stopping at 0xFFFF keeps the index within the unsigned short that the FreeXL calls take.
    for (unsigned i = 0; i < count && i <= 0xFFFF; ++i) {
        const char *sheetName = nullptr;
        const auto index = static_cast<unsigned short>(i);
        if (freexl_get_worksheet_name(m_handle, index, &sheetName) != FREEXL_OK || !sheetName)
            continue;
        // Names are compared without regard to case, so "Sheet1" matches "sheet1"; the first match
        // wins.
        if (QString::fromUtf8(sheetName).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (freexl_select_active_worksheet(m_handle, index) != FREEXL_OK)
            return false;
        // m_rows and m_columns set the bounds that cell checks.
        return freexl_worksheet_dimensions(m_handle, &m_rows, &m_columns) == FREEXL_OK;
    }
    return false;
}

QVariant XlsWorkbook::cell(unsigned row, unsigned short column) const
{
    // Outside the dimensions the result is an invalid QVariant, which the import treats as an
    // empty cell.
    if (!m_handle || row >= m_rows || column >= m_columns)
        return {};
    FreeXL_CellValue value;
    if (freexl_get_cell_value(m_handle, row, column, &value) != FREEXL_OK)
        return {};
    switch (value.type) {
    case FREEXL_CELL_INT:
        // Integers come back as double, so callers see one type for every numeric cell.
        return double(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return value.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    // Dates and times are returned as FreeXL's text form.
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return value.value.text_value ? QString::fromUtf8(value.value.text_value) : QString();
    default:
        return {};
    }
}
