#pragma once

#include <QString>
#include <QStringView>

// The English words that schedule rules store for weekdays, months and ordinals. They are stored
// and compared exactly as written here (letter case included), whatever the system's language.
namespace ScheduleNames {

// "Monday" 1 ... "Sunday" 7; 0 for any other text.
int weekdayNumber(QStringView name);
// "January" 1 ... "December" 12; 0 for any other text.
int monthNumber(QStringView name);
// "First" 1 ... "Fourth" 4, "Last" 5; 0 for any other text.
int ordinalNumber(QStringView name);

QString weekdayName(int weekday); // empty outside 1..7
QString monthName(int month);     // empty outside 1..12
QString ordinalName(int ordinal); // empty outside 1..5

} // namespace ScheduleNames
