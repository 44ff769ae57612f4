/*
 * A window that shows a RollCallRun while it goes on: each device row in a six-column grid and the
 * names of the roll calls started in a list beside it. It holds the run by reference and rebuilds
 * both views from it on every rowsChanged. On currentRowChanged it selects the grid row of the
 * device being asked, and on finished it hides itself. A close made by the user while the run is
 * still active abandons the run; m_ending is raised only around the hide done at the run's end.
 */
#include "rollcallprogressform.h"

#include "rollcallrun.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QStyle>
#include <QTableWidget>

RollCallProgressForm::RollCallProgressForm(RollCallRun &run, QWidget *parent)
    : QWidget(parent, Qt::Window), m_run(run), m_grid(new QTableWidget(0, 6, this)),
      m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("RollCallProgressForm"));
    setWindowTitle(QStringLiteral("RollCall in Progress"));
    m_grid->setObjectName(QStringLiteral("RollCallFlexGrid"));
    m_list->setObjectName(QStringLiteral("Rollcalllistbox"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("RollCall Name"), QStringLiteral("Device"),
                                       QStringLiteral("Device_ID"), QStringLiteral("Box"),
                                       QStringLiteral("Tries Left"), QStringLiteral("Version")});
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    const int widths[] = {133, 133, 75, 63, 75, 63}; // twips / 15, a little wider for the headers
    // Starts from the frame on both sides plus the vertical scroll bar's breadth; the loop then
    // adds 133+133+75+63+75+63 = 542 pixels of columns.
    int gridWidth = 2 * m_grid->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int c = 0; c < 6; ++c) {
        m_grid->setColumnWidth(c, widths[c]);
        gridWidth += widths[c];
    }
    // Every column in sight, the answered version last among them, also once rows need the scroll bar.
    m_grid->setMinimumWidth(gridWidth);
    m_list->setMaximumWidth(160);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_list);
    resize(720, 300);

    connect(&m_run, &RollCallRun::rowsChanged, this, &RollCallProgressForm::refill);
    // The run counts rows from 1 (its first tick turns row 0 into 1), so the grid row is one less.
    connect(&m_run, &RollCallRun::currentRowChanged, this, [this](int row) { m_grid->selectRow(row - 1); });
    // m_ending is set only for the duration of this hide, so closeEvent does not abandon a run
    // that is ending on its own.
    connect(&m_run, &RollCallRun::finished, this, [this] {
        m_ending = true;
        hide();
        m_ending = false;
    });
    refill();
}

// Reuses the cells already there and creates only the missing ones, so a refresh on each tick
// rewrites text in place; setRowCount first drops surplus rows, down to none after the run ends.
void RollCallProgressForm::refill()
{
    const QList<RollCallRun::Row> &rows = m_run.rows();
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const RollCallRun::Row &row = rows.at(r);
        const QStringList texts = {row.rollCallName,
                                   row.device,
                                   row.deviceCode,
                                   QString::number(row.box),
                                   QString::number(row.triesLeft),
                                   row.version};
        for (int c = 0; c < texts.size(); ++c) {
            QTableWidgetItem *item = m_grid->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_grid->setItem(r, c, item);
            }
            item->setText(texts.at(c));
        }
    }
    const QStringList names = m_run.names();
    // The list is rebuilt only when the names differ in count or in any position, so an unchanged
    // list keeps its selection and scroll position.
    if (names.size() != m_list->count() || [&] {
            for (int i = 0; i < names.size(); ++i)
                if (m_list->item(i)->text() != names.at(i))
                    return true;
            return false;
        }()) {
        m_list->clear();
        m_list->addItems(names);
    }
}

void RollCallProgressForm::closeEvent(QCloseEvent *event)
{
    // Only a close while the run is active, and not one raised by its end, abandons it; the event
    // is accepted either way.
    if (!m_ending && m_run.isRunning())
        m_run.abandon();
    event->accept();
}
