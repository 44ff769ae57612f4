#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The indicators placed on the drawings (PlanIndicators) and the drawings that carry them
// (WMFFiles). A drawing is named by its path relative to the drawings folder; a row written by
// an older database with a full path is found by its file name. Positions are fractions of the
// drawing. Every value is a bound parameter.
class IndicatorStore
{
public:
    // Indices 1..MaxIndex on one drawing.
    static constexpr int MaxIndex = 2500;

    struct Indicator
    {
        qint64 id = 0; // PlanIndicator_ID
        int index = 0;
        double left = 0;
        double top = 0;
        int area = 0;
    };

    explicit IndicatorStore(const QSqlDatabase &db) : m_db(db) {}

    // The drawing's WMFFile_ID; 0 when it has no row (and create is false or the write failed).
    qint64 drawingId(const QString &drawing, bool create = false);

    QList<Indicator> indicators(qint64 drawingId) const;
    std::optional<Indicator> indicator(qint64 drawingId, int index) const;
    // The areas on the drawing, each once, without 0, in ascending order.
    QList<int> areas(qint64 drawingId) const;
    // Whether the area has at least one preset mapping on the drawing.
    bool hasMapping(qint64 drawingId, int area) const;

    // Stores where an indicator stands, creating the drawing's row and the indicator's row when
    // they are missing, in one transaction. Gives the drawing's key, 0 when the write failed.
    qint64 savePosition(const QString &drawing, int index, double left, double top);
    // A copy of an indicator of this area on the drawing at (left, top), with the index one
    // above the highest there. 0 when the drawing already holds MaxIndex (*full set) or the
    // write failed.
    int paste(qint64 drawingId, int area, double left, double top, bool *full = nullptr);
    // Deletes the indicator and its channel rows in one transaction.
    bool remove(qint64 drawingId, int index);

    QString lastError() const { return m_lastError; }

private:
    bool fail(const QString &what, const QString &why) const;

    QSqlDatabase m_db;
    mutable QString m_lastError;
};
