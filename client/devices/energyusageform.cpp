/*
 * Shows date pickers and progress for an energy-usage report and hands the work to the
 * EnergyReport it owns. Create starts the report for the chosen dates, and setRunning locks the
 * inputs and shows the progress. The report's progress signal drives the bar, and finished unlocks
 * the inputs and shows the outcome. Closing the window cancels a report in progress.
 */
#include "energyusageform.h"

#include "clock.h"
#include "messagebox.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

EnergyUsageForm::EnergyUsageForm(QWidget *parent)
    : QWidget(parent, Qt::Window), m_paths(EnergyReport::sitePaths()), m_start(new QCalendarWidget(this)),
      m_end(new QCalendarWidget(this)),
      m_create(new QPushButton(QStringLiteral("Create energyusage.db"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_label(new QLabel(QStringLiteral("...please wait, assembling report..."), this)),
      m_progress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("EnergyUsageForm"));
    setWindowTitle(QStringLiteral("Produce Energy Usage Reports"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_start->setObjectName(QStringLiteral("StartDateMonthView"));
    m_end->setObjectName(QStringLiteral("EndDateMonthView"));
    m_create->setObjectName(QStringLiteral("CreateEnergyUsageButton"));
    m_label->setObjectName(QStringLiteral("progresslabel"));
    m_start->setSelectedDate(Clock::today());
    m_end->setSelectedDate(Clock::today());

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Start Date"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("End Date"), this), 0, 1);
    grid->addWidget(m_start, 1, 0);
    grid->addWidget(m_end, 1, 1);
    grid->addWidget(m_label, 2, 0, 1, 2);
    grid->addWidget(m_progress, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);
    grid->addLayout(buttons, 4, 0, 1, 2);
    // The form starts idle, with the label, the bar and Cancel hidden.
    setRunning(false);

    connect(m_create, &QPushButton::clicked, this, &EnergyUsageForm::CreateEnergyUsageButton_Click);
    // Cancel only sets the report's flag; the form stays in its running state until finished
    // arrives.
    connect(m_cancel, &QPushButton::clicked, &m_report, &EnergyReport::cancel);
    connect(&m_report, &EnergyReport::progress, this, [this](qint64 done, qint64 total) {
        // Both values are capped at 1000000000 to fit the bar's int. A total of 0 gives a 0..0
        // range, which keeps the bar busy.
        m_progress->setMaximum(int(qMin<qint64>(total, 1000000000)));
        m_progress->setValue(int(qMin<qint64>(done, 1000000000)));
    });
    connect(&m_report, &EnergyReport::finished, this, &EnergyUsageForm::finished);
}

QString EnergyUsageForm::completionText(qint64 rows, const QString &file)
{
    // The file by its full path, as it is spelled on disk, so that the user can find it.
    return QStringLiteral("Report Complete.  The table 'EnergyUsage' has been created in the database "
                          "'%1'\n\nThe date range and available data has produced %2 records")
        .arg(file)
        .arg(rows);
}

void EnergyUsageForm::setRunning(bool running)
{
    m_label->setVisible(running);
    m_progress->setVisible(running);
    m_cancel->setVisible(running);
    m_create->setEnabled(!running);
    m_start->setEnabled(!running);
    m_end->setEnabled(!running);
}

void EnergyUsageForm::CreateEnergyUsageButton_Click()
{
    // A 0..0 range shows a busy bar until the first progress signal sets a real maximum.
    m_progress->setRange(0, 0);
    // start refuses while a report is already running, and the form is then left as it is.
    if (m_report.start(m_paths, m_start->selectedDate(), m_end->selectedDate()))
        setRunning(true);
}

void EnergyUsageForm::finished(const EnergyReport::Outcome &outcome)
{
    setRunning(false);
    // reportFinished is sent for every outcome, before any message is shown.
    emit reportFinished(outcome);
    if (outcome.ok) {
        // One completion message: the next report's replaces this one's if it is still up.
        MessageBox::notifyReplacing(QStringLiteral("EnergyUsageForm/ReportComplete"), QMessageBox::Information,
                                    completionText(outcome.rows, m_paths.energy), this);
        return;
    }
    // A cancelled report is not passed on as a failure, but its text still shows in the warning.
    if (!outcome.cancelled)
        emit failed(QStringLiteral("Energy usage report: ") + outcome.error);
    MessageBox::show(QMessageBox::Warning, outcome.error, QMessageBox::Ok, QMessageBox::NoButton, this);
}

void EnergyUsageForm::closeEvent(QCloseEvent *event)
{
    // Closing drops a report in progress; the previous report stays.
    m_report.cancel();
    // When the window is deleted, the report member's destructor waits for the worker thread to
    // end.
    event->accept();
}
