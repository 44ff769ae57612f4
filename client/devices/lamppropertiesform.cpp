/*
 * Edits the load curve of one lamp fitting type through LampStore. The grid lists the stored
 * level/load points, the list and the line series show the derived values, and the scatter series
 * marks the measured points. setFitting picks the type and loads it. GetLampProperties is the one
 * refresh path: it runs again after every entry and deletion, and on each window activation once a
 * type is set. Each action opens its own LampStore on the shared database, so lastError speaks
 * only of that action, and failures leave through the failed signal.
 */
#include "lamppropertiesform.h"

#include "lampstore.h"
#include "messagebox.h"
#include "numbertext.h"
#include "rowpopupmenu.h"

#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QScatterSeries>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

LampPropertiesForm::LampPropertiesForm(const QSqlDatabase &db, QWidget *parent)
    : QWidget(parent, Qt::Window), m_db(db), m_label(new QLabel(this)), m_level(new QLineEdit(this)),
      m_load(new QLineEdit(this)), m_enter(new QPushButton(QStringLiteral("enter"), this)),
      m_grid(new QTableWidget(0, 2, this)), m_list(new QListWidget(this)), m_chart(new QChartView(this)),
      m_points(new QScatterSeries), m_derived(new QLineSeries)
{
    setObjectName(QStringLiteral("LampPropertiesForm"));
    setWindowTitle(QStringLiteral("Lamp Properties"));
    // The form frees itself when closed, so no caller may keep using its pointer after the window
    // is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    m_label->setObjectName(QStringLiteral("FittingTypeLabel"));
    m_level->setObjectName(QStringLiteral("LevelTextBox"));
    m_load->setObjectName(QStringLiteral("LoadTextBox"));
    m_enter->setObjectName(QStringLiteral("enterbutton"));
    m_enter->setAutoDefault(true);
    m_grid->setObjectName(QStringLiteral("LampPropertiesFlexgrid"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setColumnWidth(0, 85); // twips / 15
    m_grid->setColumnWidth(1, 85);
    // Right clicks reach popup through customContextMenuRequested instead of a built-in menu.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setObjectName(QStringLiteral("InterpolatedList"));
    m_chart->setObjectName(QStringLiteral("MSChart1"));

    QFont bold = m_label->font();
    bold.setBold(true);
    m_label->setFont(bold);
    m_points->setName(QStringLiteral("measured"));
    m_points->setMarkerSize(9);
    m_derived->setName(QStringLiteral("derived"));
    auto *chart = new QChart;
    chart->addSeries(m_derived);
    chart->addSeries(m_points);
    auto *levelAxis = new QValueAxis;
    // Levels are percentages, fixed at 0 to 100; the load axis gets its range on each refresh in
    // GetLampProperties.
    levelAxis->setRange(0, 100);
    levelAxis->setTitleText(QStringLiteral("level %"));
    levelAxis->setLabelFormat(QStringLiteral("%d"));
    auto *loadAxis = new QValueAxis;
    loadAxis->setTitleText(QStringLiteral("kW/h"));
    chart->addAxis(levelAxis, Qt::AlignBottom);
    chart->addAxis(loadAxis, Qt::AlignLeft);
    // Both series share the two axes; this runs after addAxis because an axis must already belong
    // to the chart before a series can attach to it.
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(levelAxis);
        series->attachAxis(loadAxis);
    }
    chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->setChart(chart);
    m_chart->setRenderHint(QPainter::Antialiasing);

    auto *entry = new QGridLayout;
    entry->addWidget(new QLabel(QStringLiteral("At this Level"), this), 0, 0);
    entry->addWidget(m_level, 0, 1);
    entry->addWidget(new QLabel(QStringLiteral("%"), this), 0, 2);
    entry->addWidget(new QLabel(QStringLiteral("This fitting draws"), this), 1, 0);
    entry->addWidget(m_load, 1, 1);
    entry->addWidget(new QLabel(QStringLiteral("kW/h"), this), 1, 2);
    entry->addWidget(m_enter, 2, 1);
    auto *left = new QVBoxLayout;
    left->addWidget(m_label);
    left->addLayout(entry);
    left->addWidget(m_grid, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(m_list);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_chart, 1);
    resize(560, 620);

    connect(m_enter, &QPushButton::clicked, this, &LampPropertiesForm::enterbutton_Click);
    // Return walks from the level box to the load box to the enter button; enter is autoDefault,
    // so a further Return presses it and a point can be entered from the keyboard alone.
    connect(m_level, &QLineEdit::returnPressed, m_load, qOverload<>(&QWidget::setFocus));
    connect(m_load, &QLineEdit::returnPressed, m_enter, qOverload<>(&QWidget::setFocus));
    connect(m_grid, &QWidget::customContextMenuRequested, this, &LampPropertiesForm::popup);
}

void LampPropertiesForm::setFitting(int fittingId, const QString &description)
{
    m_fittingId = fittingId;
    m_label->setText(description);
    GetLampProperties();
}

bool LampPropertiesForm::event(QEvent *event)
{
    // Reloading on activation shows changes made elsewhere while this window was in the
    // background; an id of 0 means no type has been set yet, so nothing is read.
    if (event->type() == QEvent::WindowActivate && m_fittingId > 0)
        GetLampProperties();
    return QWidget::event(event);
}

void LampPropertiesForm::GetLampProperties()
{
    const LampStore store(m_db);
    // Points come highest level first; a type with no points gets a 0%/0 point stored and shown,
    // so a new type starts with one point.
    const QList<LampStore::Point> points = store.pointsOrStart(m_fittingId);
    m_grid->setRowCount(int(points.size()));
    QList<QPointF> measured;
    for (int r = 0; r < points.size(); ++r) {
        m_grid->setItem(r, 0, new QTableWidgetItem(QString::number(points.at(r).percentage)));
        m_grid->setItem(r, 1, new QTableWidgetItem(QString::number(points.at(r).load)));
        measured << QPointF(points.at(r).percentage, points.at(r).load);
    }
    m_list->clear();
    QList<QPointF> line;
    // highest collects the largest load of both series, to size the vertical axis.
    double highest = 0;
    for (const LampStore::Derived &value : store.derived(m_fittingId)) {
        m_list->addItem(
            QStringLiteral("%1%   =%2").arg(value.percentage).arg(double(value.level), 0, 'f', 5));
        line << QPointF(value.percentage, double(value.level));
        highest = qMax(highest, double(value.level));
    }
    for (const QPointF &point : std::as_const(measured))
        highest = qMax(highest, point.y());
    // The line series joins its points in list order, so sorting by level makes the line run left
    // to right.
    std::sort(line.begin(), line.end(), [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    m_points->replace(measured);
    m_derived->replace(line);
    if (auto *axis = qobject_cast<QValueAxis *>(m_chart->chart()->axes(Qt::Vertical).value(0)))
        axis->setRange(0, highest > 0 ? highest * 1.1 : 1);
    // The store is checked once after all its reads, so a failure in any query of this refresh is
    // reported.
    if (!store.lastError().isEmpty())
        emit failed(QStringLiteral("The load curve could not be read: ") + store.lastError());
}

void LampPropertiesForm::enterbutton_Click()
{
    const LampStore store(m_db);
    // Both boxes are read by their leading number; LampStore clamps the level to 0 to 100 and
    // replaces any point already stored at that level.
    if (store.savePoint(m_fittingId, NumberText::leadingNumber(m_level->text()),
                        NumberText::leadingNumber(m_load->text())) != LampStore::Result::Done) {
        const QString message = QStringLiteral("The load point was not stored: ") + store.lastError();
        emit failed(message);
        MessageBox::information(message, this);
    }
    // The view is reloaded whether or not the save worked, and focus goes back to the level box
    // for the next point.
    GetLampProperties();
    m_level->setFocus();
}

void LampPropertiesForm::popup(const QPoint &position)
{
    // The menu's Delete entry hands the clicked row to Delete_Click.
    RowPopupMenu::show(m_grid, position,
                       {{QStringLiteral("Delete"), [this](int row) { Delete_Click(row); }}});
}

void LampPropertiesForm::Delete_Click(int row)
{
    if (row < 0 || row >= m_grid->rowCount())
        return;
    if (MessageBox::show(QMessageBox::Question,
                         QStringLiteral("Are you sure you want to remove this level/load data?"),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No, this) == QMessageBox::Yes) {
        const LampStore store(m_db);
        // The point is found by the level text shown in column 0, parsed back into a number.
        if (store.removePoint(m_fittingId, m_grid->item(row, 0)->text().toDouble()) !=
            LampStore::Result::Done)
            emit failed(QStringLiteral("The load point was not removed: ") + store.lastError());
    }
    // Reloads even when the question was answered No.
    GetLampProperties();
}
