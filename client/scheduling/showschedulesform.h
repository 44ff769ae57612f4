#pragma once

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QSqlDatabase>
#include <QTimer>
#include <QWidget>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class ScheduleDayModel;
class ScheduleRunner;
class SchedulerForm;

// "Schedules": the day view. For a chosen date it lists every rule's next occurrence from the start
// of that day (the engine's rebuild), coloured by state, with the date's sun times, daylight saving
// and groups; it refreshes at every whole minute and hosts the list commands (create, edit, delete,
// suspend or resume a rule). The view changes only table Scheduler; its rebuilds leave
// ScheduleWorkspace computed from the present moment.
class ShowSchedulesForm : public QWidget
{
    Q_OBJECT
public:
    // `runner`: the client's schedule engine; `editor`: the one schedule editor. Both outlive the view.
    ShowSchedulesForm(const QSqlDatabase &db, ScheduleRunner &runner, SchedulerForm &editor,
                      QWidget *parent = nullptr);
    ~ShowSchedulesForm() override;

    // Rebuilds the occurrences for the chosen date, redraws the list (the last row selected) and
    // rebuilds again from the present moment.
    void RefreshGrid();
    // The chosen date changed: group text, list, note, sun times and daylight saving.
    void ShowSchedulesforThisDateDTPicker_Change();

    void CreateNewScheduleButton_Click();
    void EditExistingScheduleButton_Click();
    void DeleteScheduleButton_Click();
    void DisableEnableSchedulebutton_Click();
    void FlexGrid_Click();
    void CancelButton_Click();
    void CheckforTimeDateChange_Timer();

    // The interval from a clock reading to the next whole minute, in ms (1 .. 60000).
    static int msToNextMinute(const QDateTime &reading);

    // The Scheduler_ID of the selected row; 0 when none is selected.
    int selectedSchedule() const;

    ScheduleDayModel *model() const { return m_model; }

    QLabel *Label1;
    QDateEdit *ShowSchedulesforThisDateDTPicker;
    QToolButton *UpDown1Down;
    QToolButton *UpDown1Up;
    QPushButton *TodayButton;
    QLabel *NoteLabel;
    QTableView *FlexGrid;
    QGroupBox *ExtraInfoFrame;
    QLabel *SunriseLabel;
    QLabel *SunSetLabel;
    QLabel *DayLightSavingsLabel;
    QLineEdit *DayLightSavingsTextBox;
    QLabel *MemberofGroupLabel;
    QLineEdit *MemberofGroupTextBox;
    QPushButton *CreateNewScheduleButton;
    QPushButton *EditExistingScheduleButton;
    QPushButton *DeleteScheduleButton;
    QPushButton *DisableEnableSchedulebutton;
    QPushButton *CancelButton;
    QTimer CheckforTimeDateChange;

signals:
    // A failure for the monitor: origin and comment.
    void monitorLine(const QString &origin, const QString &comment);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *buildLegend();
    void setNeutralButton();
    void setColumnWidths();
    void failed(const QString &what, const QString &reason);

    QSqlDatabase m_db;
    ScheduleRunner &m_runner;
    SchedulerForm &m_editor;
    ScheduleDayModel *m_model;
};
