/*
 * Converts between English weekday, month and ordinal words and their 1-based numbers, with one
 * fixed table for each kind.
 */
#include "schedulenames.h"

#include <array>

namespace {

// Monday is 1 and Sunday is 7.
const std::array<const char *, 7> weekdays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                              "Friday", "Saturday", "Sunday"};
const std::array<const char *, 12> months = {"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
const std::array<const char *, 5> ordinals = {"First", "Second", "Third", "Fourth", "Last"};

// The match is exact and case-sensitive. An unknown word gives 0, so 0 means no name.
template <std::size_t N> int numberOf(const std::array<const char *, N> &words, QStringView name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(words[i]))
            return int(i) + 1;
    }
    return 0;
}

// Numbers outside 1..N give an empty string, as with monthName(13) or weekdayName(0).
template <std::size_t N> QString nameOf(const std::array<const char *, N> &words, int number)
{
    return number >= 1 && number <= int(N) ? QString::fromLatin1(words[std::size_t(number) - 1]) : QString();
}

} // namespace

namespace ScheduleNames {

int weekdayNumber(QStringView name)
{
    return numberOf(weekdays, name);
}

int monthNumber(QStringView name)
{
    return numberOf(months, name);
}

int ordinalNumber(QStringView name)
{
    // "Third" gives 3 and "Last" gives 5, the number after Fourth.
    return numberOf(ordinals, name);
}

QString weekdayName(int weekday)
{
    return nameOf(weekdays, weekday);
}

QString monthName(int month)
{
    return nameOf(months, month);
}

QString ordinalName(int ordinal)
{
    return nameOf(ordinals, ordinal);
}

} // namespace ScheduleNames
