/*
 * Builds the numbered entries that the area and preset lists show, for example "7" or "7 Hall" for
 * number 7.
 */
#include "numberedlist.h"

#include <QComboBox>

namespace NumberedList {

QString entryText(int number, const QMap<int, QString> &names)
{
    const auto name = names.constFind(number);
    return name == names.cend() ? QString::number(number)
                                : QString::number(number) + QLatin1Char(' ') + *name;
}

void fill(QComboBox *list, int first, int last, const QMap<int, QString> &names)
{
    for (int n = first; n <= last; ++n)
        list->addItem(entryText(n, names), n);
    // The combo has entries but no current item, so currentIndex() stays -1 until a choice is
    // made.
    list->setCurrentIndex(-1);
}

} // namespace NumberedList
