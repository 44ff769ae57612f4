#pragma once

#include "energyreport.h"

#include <QWidget>

class QCalendarWidget;
class QLabel;
class QProgressBar;
class QPushButton;

// "Produce Energy Usage Reports": the period's two dates and the button that builds the report
// into energyusage.db. The report runs on a thread of its own, with a progress bar and a cancel
// button; the client goes on meanwhile and the window stays usable when the report fails.
class EnergyUsageForm : public QWidget
{
    Q_OBJECT
public:
    explicit EnergyUsageForm(QWidget *parent = nullptr);

    void CreateEnergyUsageButton_Click();
    // The completion message of a report that produced this many rows in the database file.
    static QString completionText(qint64 rows, const QString &file);

    QCalendarWidget *StartDateMonthView() const { return m_start; }
    QCalendarWidget *EndDateMonthView() const { return m_end; }
    QPushButton *CreateEnergyUsageButton() const { return m_create; }
    QPushButton *cancelButton() const { return m_cancel; }
    QProgressBar *progressBar() const { return m_progress; }
    EnergyReport &report() { return m_report; }
    void setPaths(const EnergyReport::Paths &paths) { m_paths = paths; }

signals:
    void failed(const QString &message);
    void reportFinished(const EnergyReport::Outcome &outcome);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void finished(const EnergyReport::Outcome &outcome);
    void setRunning(bool running);

    EnergyReport m_report;
    EnergyReport::Paths m_paths;
    QCalendarWidget *m_start;
    QCalendarWidget *m_end;
    QPushButton *m_create;
    QPushButton *m_cancel;
    QLabel *m_label;
    QProgressBar *m_progress;
};
