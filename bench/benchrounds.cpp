/*
 * Reduces the figures collected by add to a median, smallest and largest, each 0 when no round was
 * added, and formats them for summary.
 */
#include "benchrounds.h"

#include <algorithm>

double BenchRounds::median() const
{
    if (m_values.isEmpty())
        return 0;
    QList<double> sorted = m_values;
    std::sort(sorted.begin(), sorted.end());
    const qsizetype mid = sorted.size() / 2;
    // An even count averages the two middle values of the sorted copy: 4, 8, 10, 20 gives mid 2
    // and (8 + 10) / 2 = 9.
    return sorted.size() % 2 ? sorted.at(mid) : (sorted.at(mid - 1) + sorted.at(mid)) / 2;
}

double BenchRounds::min() const
{
    return m_values.isEmpty() ? 0 : *std::min_element(m_values.begin(), m_values.end());
}

double BenchRounds::max() const
{
    return m_values.isEmpty() ? 0 : *std::max_element(m_values.begin(), m_values.end());
}

QString BenchRounds::summary(int decimals) const
{
    return QStringLiteral("median %1 (%2-%3 over %4 rounds)")
        .arg(median(), 0, 'f', decimals)
        .arg(min(), 0, 'f', decimals)
        .arg(max(), 0, 'f', decimals)
        .arg(count());
}
