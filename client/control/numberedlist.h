#pragma once

#include <QMap>
#include <QString>

class QComboBox;

// The lists of areas and presets every control window shows: one entry per number, its text the
// number, or the number, a blank and the name where one is given; the number is the item data.
namespace NumberedList {

QString entryText(int number, const QMap<int, QString> &names);
// Appends the entries first..last and leaves no entry chosen.
void fill(QComboBox *list, int first, int last, const QMap<int, QString> &names);

} // namespace NumberedList
