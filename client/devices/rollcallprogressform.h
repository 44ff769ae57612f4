#pragma once

#include <QWidget>

class QListWidget;
class QTableWidget;
class RollCallRun;

// "RollCall in Progress": the devices of the run with their tries left and versions, and the
// roll calls in it. It closes when the run ends; closing it ends the run without its actions.
class RollCallProgressForm : public QWidget
{
    Q_OBJECT
public:
    explicit RollCallProgressForm(RollCallRun &run, QWidget *parent = nullptr);

    QTableWidget *RollCallFlexGrid() const { return m_grid; }
    QListWidget *Rollcalllistbox() const { return m_list; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void refill();

    RollCallRun &m_run;
    QTableWidget *m_grid;
    QListWidget *m_list;
    bool m_ending = false;
};
