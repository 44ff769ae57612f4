#pragma once

#include "monitorline.h"

#include <QObject>
#include <QSqlQuery>
#include <functional>

// Stores monitor lines in the table EventLog of the monitor-log database. The database stays
// open while logging is on, every value is a bound parameter, and a failure is reported once
// (through failed()) until a line is stored again; the caller never waits on a failure.
class MonitorLogWriter : public QObject
{
    Q_OBJECT
public:
    // Where the area, preset and channel names of a stored line come from (the name tables);
    // an unset lookup gives empty names.
    struct NameLookup
    {
        std::function<QString(int area)> area;
        std::function<QString(int area, int preset)> preset;
        std::function<QString(int area, int channel)> channel;
    };

    explicit MonitorLogWriter(QObject *parent = nullptr);
    ~MonitorLogWriter() override;

    // Logging on: opens the database now; off: closes it.
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    bool isOpen() const { return m_open; }

    void setNameLookup(NameLookup names) { m_names = std::move(names); }

    // Stores one normalised line when logging is on. Returns whether it was stored.
    bool write(const MonitorLine &line);

signals:
    // The first failure after logging was switched on or after the last stored line.
    void failed(const QString &message);

private:
    bool open();
    void close();
    void reportFailure(const QString &reason);

    bool m_enabled = false;
    bool m_open = false;
    bool m_failureReported = false;
    QSqlQuery m_insert;
    NameLookup m_names;
};
