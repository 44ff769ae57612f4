#pragma once

class QComboBox;
class ScheduleGroups;

// The schedule editor's two lists of groups, filled in the same group order as the groups window
// so that a position in one names the same group in the other.
namespace ScheduleGroupCombos {

// Empties both combos; the exceptions combo gets "<No Exceptions>" (item data 0) first; then every
// group goes into both, with its ScheduleGroup_ID as item data. Chooses no entry in either.
void RefreshExceptionsList(QComboBox *ExceptionsListCombo, QComboBox *GroupdatesCombo,
                           const ScheduleGroups &groups);

} // namespace ScheduleGroupCombos
