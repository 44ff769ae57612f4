/*
 * Replaces the area and channel names in the database with those from a spreadsheet. run finds the
 * workbook in the folder given to the constructor, opens it through XlsWorkbook and selects
 * sheet1. Then, inside one transaction, it blanks every AreaName, empties AreaChannels and walks
 * the rows, updating or adding areas and adding channel rows. The helpers turn a cell into a
 * number or text, and execute turns any failed statement into a DatabaseFailure, so a single catch
 * can roll the whole import back. Result carries the outcome, the user's message and the two
 * counts.
 */
#include "spreadsheetimport.h"

#include "boundsql.h"
#include "numbertext.h"
#include "vantorelmodule.h"
#include "xlsworkbook.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace {

// The whole-number part of a number cell, or of the number a text cell starts with.
int wholeNumber(const QVariant &cell)
{
    // An invalid cell, meaning one outside the sheet or one that could not be read, counts as 0,
    // which the caller treats as no area or channel.
    if (!cell.isValid())
        return 0;
    const double value =
        cell.typeId() == QMetaType::Double ? cell.toDouble() : NumberText::leadingNumber(cell.toString());
    // A value that is not finite or lies beyond ±2e9 gives 0, so the int conversion cannot
    // overflow. Otherwise the fraction is cut off: 12.9 gives 12 and -3.7 gives -3.
    if (!std::isfinite(value) || std::fabs(value) > 2e9)
        return 0;
    return int(std::trunc(value));
}

QString cellText(const QVariant &cell)
{
    if (cell.typeId() == QMetaType::Double)
        return QString::number(cell.toDouble(), 'g', 15);
    return cell.toString();
}

bool isEmpty(const QVariant &cell)
{
    // A number cell is never empty, even when it holds 0; a text cell is empty when it holds only
    // whitespace.
    return !cell.isValid() || (cell.typeId() != QMetaType::Double && cell.toString().trimmed().isEmpty());
}

// Carries the database's error text from execute up to the catch in run.
struct DatabaseFailure
{
    QString reason;
};

QSqlQuery execute(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QString error;
    QSqlQuery query = BoundSql::run(db, sql, values, &error);
    // Throwing here means each statement inside run's try block either succeeds or ends the import
    // at the rollback.
    if (!query.isActive())
        throw DatabaseFailure{error};
    return query;
}

} // namespace

const QString SpreadsheetImport::FileName = QStringLiteral("AreaChannelNames.XLS");
const QString SpreadsheetImport::Question = QStringLiteral(
    "Warning!\r\nThe Import function imports Area names and Channel names from an Excel Spreadsheet "
    "named AreaChannelNames.XLS which must be in the Vantorel Directory.\r\n\r\nIf you proceed now, "
    "this process will overwrite any existing Area/Channel names in the Database!\r\n\r\nAre you sure "
    "you want to continue?");

SpreadsheetImport::SpreadsheetImport(const QSqlDatabase &db, const QString &folder)
    : m_db(db), m_folder(folder)
{
}

QString SpreadsheetImport::findWorkbook() const
{
    // Comparing entry names without regard to case finds the file however it was saved; the first
    // match in list order wins.
    const QStringList entries = QDir(m_folder).entryList(QDir::Files);
    for (const QString &entry : entries) {
        if (entry.compare(FileName, Qt::CaseInsensitive) == 0)
            return QDir(m_folder).filePath(entry);
    }
    return {};
}

SpreadsheetImport::Result SpreadsheetImport::run()
{
    Result result;
    const QString path = findWorkbook();
    if (path.isEmpty()) {
        result.message = QStringLiteral("The files named AreaChannelNames.XLS could not be found");
        return result;
    }
    XlsWorkbook workbook(path);
    if (!workbook.isOpen()) {
        result.message =
            QStringLiteral("The workbook AreaChannelNames.XLS could not be read: ") + workbook.errorText();
        return result;
    }
    if (!workbook.selectSheet(QStringLiteral("sheet1"))) {
        result.message = QStringLiteral("The workbook AreaChannelNames.XLS has no worksheet named sheet1");
        return result;
    }

    // If the transaction cannot start, run returns before any name has been changed.
    if (!m_db.transaction()) {
        result.message = QStringLiteral("The names could not be imported: ") + m_db.lastError().text();
        return result;
    }
    try {
        // The names are set to a single space rather than the rows being deleted, so existing area
        // rows keep their Area_ID.
        execute(m_db, QStringLiteral("UPDATE AreaNames SET AreaName = ' '"));
        execute(m_db, QStringLiteral("DELETE FROM AreaChannels"));
        // Row index 6 is zero-based, so this is the sheet's seventh row. The loop has no upper
        // bound and ends only at the first row whose column A is empty or lies outside the sheet.
        for (unsigned row = 6;; ++row) {
            const QVariant a = workbook.cell(row, 0);
            if (isEmpty(a))
                break;
            const int area = wholeNumber(a);
            const int channel = wholeNumber(workbook.cell(row, 2));
            const QString areaName = VantorelModule::CleanName(cellText(workbook.cell(row, 1)));
            const QString channelName = VantorelModule::CleanName(cellText(workbook.cell(row, 3)));
            // An area of 0 (a zero cell or a text without a number) stores nothing for that row,
            // but the loop carries on.
            if (area > 0) {
                QSqlQuery found =
                    execute(m_db, QStringLiteral("SELECT Area_ID FROM AreaNames WHERE Area = ?"), {area});
                // Only the first Area_ID the query returns is updated; any other rows with the
                // same Area stay blanked.
                if (found.next())
                    execute(m_db, QStringLiteral("UPDATE AreaNames SET AreaName = ? WHERE Area_ID = ?"),
                            {areaName + QLatin1Char(' '), found.value(0)});
                else
                    execute(m_db, QStringLiteral("INSERT INTO AreaNames (Area, AreaName) VALUES (?, ?)"),
                            {area, areaName});
                // The count goes up per row, not per distinct area: an area listed on three rows
                // counts three times.
                ++result.areaNames;
            }
            // A channel row also needs a positive area, and nothing here checks whether the same
            // pair was already added.
            if (area > 0 && channel > 0) {
                execute(
                    m_db,
                    QStringLiteral("INSERT INTO AreaChannels (Area, Channel, Channelname) VALUES (?, ?, ?)"),
                    {area, channel, channelName});
                ++result.channelNames;
            }
        }
        // A failed commit goes through the same catch, so it is rolled back as well.
        if (!m_db.commit())
            throw DatabaseFailure{m_db.lastError().text()};
    } catch (const DatabaseFailure &failure) {
        m_db.rollback();
        result.message = QStringLiteral("The names could not be imported: ") + failure.reason;
        return result;
    }
    result.ok = true;
    // Each noun takes an "s" unless its count is exactly 1, e.g. "1 area name and 0 channel
    // names".
    result.message = QStringLiteral("Import finished!\r\n\r\n%1 area name%2 and %3 channel name%4 imported.")
                         .arg(result.areaNames)
                         .arg(result.areaNames == 1 ? QString() : QStringLiteral("s"))
                         .arg(result.channelNames)
                         .arg(result.channelNames == 1 ? QString() : QStringLiteral("s"));
    return result;
}
