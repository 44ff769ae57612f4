#pragma once

#include "spreadsheetbridge.h"

#include <QProcess>
#include <QStringList>

// The spreadsheet link's bridge to a running LibreOffice Calc: a small Python program that
// speaks UNO to Calc and lines to us (see vantorel-calcbridge). Started with an argument list.
class CalcBridgeProcess : public SpreadsheetBridge
{
    Q_OBJECT
public:
    // The longest line the bridge may send; longer ones are dropped.
    static constexpr int MaxLine = 8192;

    // unoConnect: the UNO connection ("socket,host=127.0.0.1,port=2002;urp;"); document: the file
    // or title of the document to link (empty: the first spreadsheet open in Calc).
    CalcBridgeProcess(QString unoConnect, QString document, int timeoutSeconds, QObject *parent = nullptr);
    ~CalcBridgeProcess() override;

    // The bridge program installed next to the client.
    static QString bridgeProgram();

    void start() override;
    void stop() override;
    void setCell(int row, int column, const QString &text) override;

private:
    void readLines();
    void handleLine(const QByteArray &line);

    QString m_connect;
    QString m_document;
    int m_timeoutSeconds;
    QProcess m_process;
    QByteArray m_pending;
    bool m_linked = false;
    bool m_failed = false; // linkFailed has been told once
    bool m_stopping = false;
};
