/*
 * Fills the schedule editor's exceptions combo and group-of-dates combo from a single read of the
 * groups, so a position in one names the same group in the other.
 */
#include "schedulegroupcombos.h"

#include "schedulegroups.h"

#include <QComboBox>

namespace ScheduleGroupCombos {

void RefreshExceptionsList(QComboBox *ExceptionsListCombo, QComboBox *GroupdatesCombo,
                           const ScheduleGroups &groups)
{
    ExceptionsListCombo->clear();
    ExceptionsListCombo->addItem(QStringLiteral("<No Exceptions>"), 0);
    GroupdatesCombo->clear();
    // groups() is read once. A failed query gives an empty list, which leaves only the "<No
    // Exceptions>" entry.
    for (const ScheduleGroups::Group &group : groups.groups()) {
        ExceptionsListCombo->addItem(group.name, group.id);
        GroupdatesCombo->addItem(group.name, group.id);
    }
    ExceptionsListCombo->setCurrentIndex(-1);
    GroupdatesCombo->setCurrentIndex(-1);
}

} // namespace ScheduleGroupCombos
