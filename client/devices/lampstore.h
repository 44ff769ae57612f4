#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The lamp catalogue of the configuration database: the fitting types (LampFittings), the
// fittings on each area and channel (LampFittingsonChannel) with the channel's name
// (AreaChannels), and each type's measured load curve (LampProperties) with the values derived
// from it (LampInterpolations). Every value is bound; a refused or failed change returns a
// Result and the reason in lastError().
class LampStore
{
public:
    enum class Result
    {
        Done,
        Invalid,
        Duplicate,
        Missing,
        Failed
    };

    struct FittingType
    {
        int id = 0;
        QString description;
        double ratedWattage = 0;
    };
    struct OnChannel
    {
        int number = 0;
        int fittingId = 0;
        QString description;
    };
    struct Point
    {
        double percentage = 0;
        double load = 0;
    };
    struct Derived
    {
        int percentage = 0;
        float level = 0;
    };

    explicit LampStore(const QSqlDatabase &db) : m_db(db) {}

    // Fitting types, by description.
    QList<FittingType> fittingTypes() const;
    std::optional<FittingType> fittingType(const QString &description) const;
    // A wattage text must be a number above 0, a description not empty.
    Result addFittingType(const QString &description, const QString &wattage) const;
    Result changeFittingType(const QString &oldDescription, const QString &description,
                             const QString &wattage) const;
    // Removes the type with its fittings on channels and its load curve, in one transaction.
    Result removeFittingType(const QString &description) const;

    // Lamps on channels.
    QString channelName(int area, int channel) const;
    bool setChannelName(int area, int channel, const QString &name) const;
    QList<OnChannel> onChannel(int area, int channel) const;
    // Adds quantity (a whole number, not 0; negative lowers the count) fittings of a type; a
    // count that would reach 0 or below removes the row.
    Result addFittings(int area, int channel, int fittingId, const QString &quantity) const;
    Result removeFittings(int area, int channel, int fittingId) const;

    // Load curves. A level is clamped to 0..100 %.
    QList<Point> points(int fittingId) const;
    // The points, with the point (0 %, 0) added first when the type has none.
    QList<Point> pointsOrStart(int fittingId) const;
    Result savePoint(int fittingId, double level, double load) const;
    Result removePoint(int fittingId, double level) const;
    QList<Derived> derived(int fittingId) const;

    QString lastError() const { return m_error; }

private:
    bool exec(const QString &sql, const QVariantList &values) const;
    Result fail() const;
    bool rebuildDerived(int fittingId) const;

    QSqlDatabase m_db;
    mutable QString m_error;
};
