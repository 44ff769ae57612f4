#pragma once

#include "schedulerule.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimeEdit;
class ScheduleGroupsForm;

// "Scheduler": the editor of one schedule rule of table Scheduler. The day view opens it for a new
// rule or for the rule it has selected; "Ok" stores the rule (a new row, or the edited row in place)
// and emits saved(), on which the client reloads today's schedule and the day view.
//
// One editor serves the whole client. It is modeless: the rule it edits is the one it was opened
// for (Scheduler_IDLabel), whatever the day view selects meanwhile.
class SchedulerForm : public QWidget
{
    Q_OBJECT
public:
    // `db`: the configuration database, open while the window lives.
    explicit SchedulerForm(const QSqlDatabase &db, QWidget *parent = nullptr);
    ~SchedulerForm() override;

    // Opens the macro editor for "<create a new macro>"; it calls `closed` when it closes. Until
    // one is set the entry is shown disabled.
    using NewMacroEditor = std::function<void(QWidget *owner, std::function<void()> closed)>;
    void setNewMacroEditor(NewMacroEditor editor);

    // Fills the fixed lists and the macro list and sets every default; the time option, the
    // offset, the group lists and Scheduler_IDLabel stay. Also called after the macro editor closes.
    void LoadDefaultsforControls();
    // Refills the exceptions and group-of-dates lists from the schedule groups; nothing chosen.
    void RefreshExceptionsList();

    // A new rule. An editor already open keeps what it shows and stores it as a new rule; a closed
    // one opens with its defaults.
    void openForNewRule();
    // The rule with that id, every control reset first; a rule that is gone (or whose macro is)
    // opens as a new rule.
    void openForRule(int schedulerId);
    // Shows a stored rule in the controls (the controls of its kind only; the caller resets first).
    void loadRule(const ScheduleRule &rule, const QString &macro);

    // The rule the controls describe; nothing when one is missing or unreadable, with the message
    // for the operator in *problem and its icon in *icon.
    std::optional<ScheduleRule> ruleFromControls(QString *problem, int *icon = nullptr) const;

    void SaveButton_Click();
    void CancelButton_Click();
    void EditButton_Click();
    void EditGroupsButton_Click();
    void ScheduleRecursCheckBox_Click();

    // The groups window opened from the two "Edit" buttons, while it is open.
    ScheduleGroupsForm *groupsForm() const;

    // The controls, for the tests.
    QRadioButton *SpecificTimeOption;
    QTimeEdit *SpecificTimeDTPicker;
    QRadioButton *SunRiseSunSetOption;
    QTimeEdit *HoursBeforeAfterDTPicker;
    QComboBox *BeforeAfterCombo;
    QComboBox *SunriseSunsetCombo;
    QDateEdit *StartDateDTPicker;
    QCheckBox *ScheduleRecursCheckBox;
    QComboBox *MacroCombo;
    QGroupBox *RecurrenceFrame;
    QRadioButton *DailyOption;
    QRadioButton *WeeklyOption;
    QRadioButton *MonthlyOption;
    QRadioButton *YearlyOption;
    QRadioButton *GroupOption;
    QStackedWidget *PatternFrames;
    QGroupBox *DailyFrame;
    QRadioButton *D1_Option;
    QLineEdit *D1_EveryXDaysTextbox;
    QRadioButton *D2_EveryWeekDayOption;
    QRadioButton *D3_EveryWeekEndDayOption;
    QGroupBox *WeeklyFrame;
    QLineEdit *W1_EveryXWeeksTextBox;
    QCheckBox *W1_DayCheckBoxes[7]; // Monday ... Sunday
    QGroupBox *MonthlyFrame;
    QRadioButton *M1_Option;
    QLineEdit *M1_EveryWhatDayTextBox;
    QLineEdit *M1_OfEveryXMonthsTextBox;
    QRadioButton *M2_Option;
    QComboBox *M2_TheWhatDayCombo;
    QComboBox *M2_OfEveryWhatDayCombo;
    QLineEdit *M2_OfEveryXmonthsTextBox;
    QGroupBox *YearlyFrame;
    QRadioButton *Y1_Option;
    QComboBox *Y1_OfEveryNameofMonthCombo;
    QLineEdit *Y1_EveryWhatDayTextBox;
    QRadioButton *Y2_Option;
    QComboBox *Y2_TheFirstSecondThirdFourthLastCombo;
    QComboBox *Y2_DayofWeekCombo;
    QComboBox *Y2_OfEveryNameofMonthCombo;
    QGroupBox *GroupFrame;
    QComboBox *GroupdatesCombo;
    QPushButton *EditGroupsButton;
    QLabel *Exceptionlabel;
    QComboBox *ExceptionsListCombo;
    QPushButton *EditButton;
    QPushButton *SaveButton;
    QPushButton *CancelButton;
    QLabel *Scheduler_IDLabel;

signals:
    // A rule was stored under that id.
    void saved(int schedulerId);
    // A failed write for the monitor: origin and comment.
    void monitorLine(const QString &origin, const QString &comment);

private:
    QWidget *buildStartTime();
    QWidget *buildStartDate();
    QWidget *buildMacro();
    QWidget *buildRecurrence();
    QWidget *buildDailyFrame();
    QWidget *buildWeeklyFrame();
    QWidget *buildMonthlyFrame();
    QWidget *buildYearlyFrame();
    QWidget *buildGroupFrame();

    // Every control back to the state of a freshly opened editor.
    void resetForm();
    void fillMacroCombo();
    void showTimeOption();
    void showRecurrenceOption();
    void applyLineOptions();
    void MacroCombo_Click(int index);
    void showGroupsForm(int position);

    QSqlDatabase m_db;
    NewMacroEditor m_newMacroEditor;
    QPointer<ScheduleGroupsForm> m_groupsForm;
};
