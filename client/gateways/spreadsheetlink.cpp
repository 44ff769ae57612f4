/*
 * Mirrors each area's preset into the spreadsheet and turns request cells typed there into preset
 * changes or macro runs, also showing both as a three-column table model. The bridge's cellChanged
 * stores one request per area. Every second, statusRefresh writes the statuses that changed, and
 * requestScan compares each pending request with its area's status and queues the unmet ones.
 * Every 50 ms, executeRequest acts on the oldest queued entry. The three timers run only between
 * setRunning(true) and setRunning(false).
 */
#include "spreadsheetlink.h"

#include "numbertext.h"
#include "spreadsheetbridge.h"

#include <QLocale>
#include <limits>

namespace {
const QString SystemRestart = QStringLiteral("System Restart");

// A text read as a number as a whole ("05", " 5 ", "5.0"); nothing when it is not one.
std::optional<double> asNumber(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}
} // namespace

SpreadsheetLink::SpreadsheetLink(SpreadsheetBridge &bridge, Actions actions, QObject *parent)
    : QAbstractTableModel(parent), m_bridge(bridge), m_actions(std::move(actions))
{
    // No status is ever "0", since preset 0 shows as "unknown", so the first refresh writes every
    // area's status cell.
    m_status.fill(QStringLiteral("0"));
    Checkarraytimer.setInterval(1000);
    comparetimer.setInterval(1000);
    RequestsTimer.setInterval(50);
    connect(&Checkarraytimer, &QTimer::timeout, this, &SpreadsheetLink::statusRefresh);
    connect(&comparetimer, &QTimer::timeout, this, &SpreadsheetLink::requestScan);
    connect(&RequestsTimer, &QTimer::timeout, this, &SpreadsheetLink::executeRequest);
    connect(&m_bridge, &SpreadsheetBridge::cellChanged, this, &SpreadsheetLink::cellChanged);
}

void SpreadsheetLink::setRunning(bool on)
{
    for (QTimer *t : {&Checkarraytimer, &comparetimer, &RequestsTimer}) {
        if (on)
            t->start();
        else
            t->stop();
    }
    // Stopping drops queued entries so nothing stale runs on restart; the stored requests
    // themselves stay.
    if (!on)
        m_queue.clear();
}

void SpreadsheetLink::cellChanged(int row, int column, const QString &text)
{
    // Row FirstRow is area 1, and rows outside the Areas block or other columns are ignored.
    const int area = row - FirstRow + 1;
    if (column != RequestColumn || area < 1 || area > Areas)
        return;
    setRequest(area, text.left(MaxRequestLength));
    // A new or changed request starts its try count afresh.
    m_tries[area - 1] = 0;
}

void SpreadsheetLink::setRequest(int area, const QString &text)
{
    if (m_request[area - 1] == text)
        return;
    m_request[area - 1] = text;
    // Column 2 of the model is the request column, and a repeated text emits nothing.
    emit dataChanged(index(area - 1, 2), index(area - 1, 2));
}

void SpreadsheetLink::statusRefresh()
{
    for (int area = 1; area <= Areas; ++area) {
        // A missing areaPreset action counts as preset 0, shown as "unknown".
        const int preset = m_actions.areaPreset ? m_actions.areaPreset(area) : 0;
        const QString text = preset == 0 ? QStringLiteral("unknown") : QString::number(preset);
        if (m_status[area - 1] == text)
            continue;
        m_status[area - 1] = text;
        emit dataChanged(index(area - 1, 1), index(area - 1, 1));
        // Only a changed status is written, so a steady building sends nothing.
        m_bridge.setCell(area + FirstRow - 1, StatusColumn, text);
    }
}

bool SpreadsheetLink::sameRequest(const QString &status, const QString &request)
{
    // Equal texts match even when neither is a number, so "unknown" can only equal "unknown".
    if (status == request)
        return true;
    // Numbers compare as numbers: a request typed as 05 is met by preset 5.
    const std::optional<double> s = asNumber(status);
    const std::optional<double> r = asNumber(request);
    return s && r && *s == *r;
}

void SpreadsheetLink::requestScan()
{
    for (int area = 1; area <= Areas; ++area) {
        const QString &t = m_request[area - 1];
        if (t.isEmpty())
            continue;
        // With no carriage return, indexOf gives -1 and left(-1) keeps the whole text.
        const QString r = t.left(t.indexOf(QLatin1Char('\r')));
        if (r.trimmed().isEmpty())
            continue;
        if (sameRequest(m_status[area - 1], r)) {
            setRequest(area, QString());
            m_tries[area - 1] = 0;
            continue;
        }
        // Counts scans in which the request was still unmet, so with the one-second scan it is
        // given up after about MaxTries seconds.
        if (++m_tries[area - 1] > MaxTries) {
            if (m_actions.monitor)
                m_actions.monitor(
                    QStringLiteral("Warning **"),
                    QStringLiteral("Spreadsheet request \"%1\" for area %2 not met after %3 tries; given up")
                        .arg(r.left(50))
                        .arg(area)
                        .arg(MaxTries));
            setRequest(area, QString());
            m_tries[area - 1] = 0;
            continue;
        }
        QueueDDERequest(area);
    }
}

void SpreadsheetLink::QueueDDERequest(int area)
{
    // At most one entry per area waits, holding the area's latest text.
    m_queue.removeIf([area](const Request &r) { return r.area == area; });
    m_queue.append({area, m_request[area - 1]});
}

void SpreadsheetLink::executeRequest()
{
    if (m_queue.isEmpty())
        return;
    Request e = m_queue.takeFirst();
    QString value = e.text;
    // The spreadsheet's line end is no part of the request.
    if (value.contains(QLatin1Char('\r')))
        value.chop(2);
    value = value.left(50);
    const double p = NumberText::leadingNumber(value);
    const double rounded = NumberText::roundHalfEven(p);
    // A number outside the qint16 range gives preset 0 and goes the macro way.
    const bool fits =
        rounded >= std::numeric_limits<qint16>::min() && rounded <= std::numeric_limits<qint16>::max();
    const int preset = fits ? int(rounded) : 0;
    if (preset >= 1 && preset <= 96) {
        // Only a whole preset number can ever be met by the area's status; a text that merely
        // starts with one ("2.5", "3 lamps") would be repeated in vain, so it is refused at once.
        const std::optional<double> whole = asNumber(value);
        // For example, "05" reads whole as 5, which equals its rounded value, but "3 lamps" has no
        // whole reading and is refused.
        if (whole && *whole == rounded) {
            if (m_actions.goAreaPreset)
                m_actions.goAreaPreset(e.area, preset);
            // The request is kept on purpose: requestScan clears it once the status shows the
            // preset, or re-queues it until MaxTries.
            return;
        }
        if (m_actions.monitor)
            m_actions.monitor(QStringLiteral("Warning **"),
                              QStringLiteral("Spreadsheet request \"%1\" for area %2 is not a whole preset "
                                             "number (1 to 96); ignored")
                                  .arg(value)
                                  .arg(e.area));
        setRequest(e.area, QString());
        return;
    }
    // An empty text stays stored and is left to requestScan.
    if (value.isEmpty())
        return;
    // Any other text is only ever a macro's name: the runtime looks it up.
    if (value.trimmed().compare(SystemRestart, Qt::CaseInsensitive) == 0) {
        if (m_actions.monitor)
            m_actions.monitor(QStringLiteral("Warning **"),
                              QStringLiteral("\"System Restart\" is not started from the spreadsheet"));
    } else if (m_actions.runMacro) {
        m_actions.runMacro(value);
    }
    // A macro request is cleared after one run and never compared with the status.
    setRequest(e.area, QString());
}

int SpreadsheetLink::rowCount(const QModelIndex &parent) const
{
    // A flat table: one row per area and no children under any index.
    return parent.isValid() ? 0 : Areas;
}

int SpreadsheetLink::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant SpreadsheetLink::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    switch (index.column()) {
    case 0:
        // Areas are numbered from 1 while model rows count from 0.
        return QString::number(index.row() + 1);
    case 1:
        return m_status.at(index.row());
    default:
        return m_request.at(index.row());
    }
}

QVariant SpreadsheetLink::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    static const QStringList headings = {QStringLiteral("Area"), QStringLiteral("Area is in Preset"),
                                         QStringLiteral("Incoming Requests")};
    // value() gives an empty heading for a section outside the three columns.
    return headings.value(section);
}
