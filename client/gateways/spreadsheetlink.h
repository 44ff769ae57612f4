#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>

class SpreadsheetBridge;

// The spreadsheet link: for every area 1..255 the area's preset goes into column B of the
// sheet (row area + 3) and a request typed into column C beside it is acted on. A request that
// is a preset number recalls that preset until the area reports it; any other text is the name
// of a macro to start once. At most one request is carried out every 50 ms, oldest first.
// The rows are a table model for the window.
class SpreadsheetLink : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int Areas = 255;
    static constexpr int FirstRow = 4; // area 1
    static constexpr int StatusColumn = 2;
    static constexpr int RequestColumn = 3;
    // A preset request the area has not reached after this many tries is given up and logged.
    static constexpr int MaxTries = 30;
    // Request texts longer than this are cut.
    static constexpr int MaxRequestLength = 255;

    struct Actions
    {
        std::function<int(int area)> areaPreset; // 0: nothing heard
        std::function<void(int area, int preset)> goAreaPreset;
        std::function<void(const QString &macro)> runMacro;
        std::function<void(const QString &origin, const QString &text)> monitor;
    };

    SpreadsheetLink(SpreadsheetBridge &bridge, Actions actions, QObject *parent = nullptr);

    // The three timers (status refresh, request scan, request execution) run or stop.
    void setRunning(bool on);
    bool isRunning() const { return Checkarraytimer.isActive(); }

    // Tests and the timers: one pass of each.
    void statusRefresh();
    void requestScan();
    void executeRequest();

    QString statusText(int area) const { return m_status.at(area - 1); }
    QString requestText(int area) const { return m_request.at(area - 1); }
    int queued() const { return int(m_queue.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Request
    {
        int area;
        QString text;
    };
    void cellChanged(int row, int column, const QString &text);
    void setRequest(int area, const QString &text);
    void QueueDDERequest(int area);
    static bool sameRequest(const QString &status, const QString &request);

    SpreadsheetBridge &m_bridge;
    Actions m_actions;
    std::array<QString, Areas> m_status;
    std::array<QString, Areas> m_request;
    std::array<int, Areas> m_tries{};
    QList<Request> m_queue;
    QTimer Checkarraytimer;
    QTimer comparetimer;
    QTimer RequestsTimer;
};
