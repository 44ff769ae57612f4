#pragma once

#include <QObject>
#include <QString>

// The spreadsheet program's side of the spreadsheet link: it writes cells of the first sheet
// and reports the request cells that change. The real one is a bridge process to LibreOffice
// Calc; tests give their own.
class SpreadsheetBridge : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Connects; ends in linked() or linkFailed().
    virtual void start() = 0;
    virtual void stop() = 0;
    // Writes a cell's text (rows and columns count from 1). Fails quietly when not linked.
    virtual void setCell(int row, int column, const QString &text) = 0;

signals:
    void linked();
    // timeout: the spreadsheet program did not answer in time.
    void linkFailed(bool timeout, const QString &why);
    // A watched cell's text changed (also reported once for every filled cell after linking).
    void cellChanged(int row, int column, const QString &text);
    // The link broke after it was made.
    void lost(const QString &why);
    // Something the bridge could not do; the link stays.
    void problem(const QString &why);
};
