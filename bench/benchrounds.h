#pragma once

#include <QList>
#include <QString>

// One figure per round of a benchmark, reported as its median and spread, never only the best:
// the machine is shared, and one lucky or unlucky round decides nothing.
class BenchRounds
{
public:
    // A 9600-baud bus carries 8-byte packets of 10 bits a byte: 120 packets a second.
    static constexpr double BusPacketsPerSecond = 9600.0 / (8 * 10);

    void add(double value) { m_values.append(value); }
    qsizetype count() const { return m_values.size(); }
    double median() const;
    double min() const;
    double max() const;
    // "median 12345 (10012-13020 over 5 rounds)", with the given number of decimals.
    QString summary(int decimals = 0) const;

private:
    QList<double> m_values;
};
