/*
 * Builds the sensor list window: a grid with one row per stored sensor, an interval box, and
 * Apply, Cancel and Add New Sensor buttons that lead to the child windows for adding or editing a
 * sensor. GetSensorInfo fills the grid and the interval from SensorStore and keeps the readings
 * already shown. The polling's marks arrive through showJudged and showAsked, which address rows
 * 1-based like every helper here. Apply clamps and stores the interval, then reloads the polling;
 * the child windows refill the grid and reload the polling when they close or report a change.
 */
#include "sensorform.h"

#include "addnewsensorform.h"
#include "datetext.h"
#include "messagebox.h"
#include "numbertext.h"
#include "sensorcalibration.h"
#include "sensorpolling.h"
#include "sensorpropertiesform.h"
#include "sensorstore.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Box through Log are consecutive, so loops from Box to Log cover every visible cell, and
// ColumnCount sizes the grid.
enum Column
{
    // Column 0 is kept hidden and never filled.
    Hidden,
    Box,
    Description,
    Lux,
    LastResponded,
    Log,
    ColumnCount
};
// Red marks a silent sensor's Box cell, Green marks the Log cell of the sensor being asked, and
// Grey marks the whole row of an unlogged sensor.
const QColor Red(255, 0, 0);
const QColor Green(0, 192, 0);
const QColor Grey(128, 128, 128);
// The range in the text matches SensorPolling::MaxInterval, which clampInterval and Apply enforce.
const QString RangeMessage = QStringLiteral("please enter a value between 0-30000 only");
} // namespace

SensorForm::SensorForm(SensorPolling &polling, SensorTable &sensors, const QSqlDatabase &db, QWidget *parent)
    : QWidget(parent, Qt::Window), m_polling(polling), m_sensors(sensors), m_db(db),
      m_grid(new QTableWidget(0, ColumnCount, this)), m_interval(new QLineEdit(this)),
      m_apply(new QPushButton(QStringLiteral("Apply"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_addNew(new QPushButton(QStringLiteral("Add New Sensor"), this))
{
    setObjectName(QStringLiteral("SensorForm"));
    setWindowTitle(Caption);
    m_grid->setObjectName(QStringLiteral("SensorFlexgrid"));
    // Cells are for display only; editing happens in the child windows, which a double-click
    // opens.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->verticalHeader()->hide();
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Box#"),
                                       QStringLiteral("Location/Description"), QStringLiteral("Lux"),
                                       QStringLiteral("last responded at"), QStringLiteral("Log?")});
    m_grid->setColumnHidden(Hidden, true);
    // Widths of the original grid in twips / 15.
    m_grid->setColumnWidth(Box, 40);
    m_grid->setColumnWidth(Description, 320);
    m_grid->setColumnWidth(Lux, 55);
    m_grid->setColumnWidth(LastResponded, 150);
    m_grid->setWordWrap(false);
    m_grid->setColumnWidth(Log, 55);
    m_interval->setObjectName(QStringLiteral("intervalTextbox"));
    m_apply->setObjectName(QStringLiteral("applybutton"));
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_addNew->setObjectName(QStringLiteral("AddNewSensorButton"));

    auto *intervalFrame = new QGroupBox(QStringLiteral("Interval"), this);
    intervalFrame->setObjectName(QStringLiteral("IntervalFrame"));
    auto *intervalRow = new QHBoxLayout(intervalFrame);
    intervalRow->addWidget(new QLabel(QStringLiteral("Check a Sensor every"), intervalFrame));
    intervalRow->addWidget(m_interval);
    intervalRow->addWidget(new QLabel(QStringLiteral("seconds"), intervalFrame));
    intervalRow->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(intervalFrame);
    buttons->addStretch();
    buttons->addWidget(m_addNew);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(700, 360);

    connect(m_apply, &QPushButton::clicked, this, &SensorForm::applybutton_Click);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_addNew, &QPushButton::clicked, this, &SensorForm::AddNewSensorButton_Click);
    connect(m_interval, &QLineEdit::editingFinished, this, &SensorForm::intervalTextbox_LostFocus);
    // cellDoubleClicked gives a 0-based row, but openProperties expects the 1-based one.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { openProperties(row + 1); });

    // The grid and the interval are filled once here; later refills come from the child windows'
    // signals.
    GetSensorInfo();
}

SensorForm::~SensorForm()
{
    // The window going away takes the focus from the interval box, which then reports that its editing
    // finished: nothing of that may reach this half-destroyed form.
    m_interval->disconnect(this);
}

// row is 1-based. Items are made on first use and centred, except the description, so the later
// setBackground calls on Box..Log always find an item.
void SensorForm::setCell(int row, int column, const QString &text)
{
    QTableWidgetItem *item = m_grid->item(row - 1, column);
    if (!item) {
        item = new QTableWidgetItem;
        if (column != Description)
            item->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(row - 1, column, item);
    }
    item->setText(text);
}

QString SensorForm::cellText(int row, int column) const
{
    const QTableWidgetItem *item = m_grid->item(row - 1, column);
    // A cell never written reads as empty.
    return item ? item->text() : QString();
}

void SensorForm::GetSensorInfo()
{
    // The readings shown so far stay with their sensors until the polling writes newer ones: a
    // save or a delete is no reason to blank them.
    QHash<QString, QPair<QString, QString>> readings;
    // Readings are keyed by box text, so they follow a sensor to its new row when rows shift after
    // a delete.
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        const QTableWidgetItem *box = m_grid->item(r, Box);
        if (box && !box->text().isEmpty())
            readings.insert(box->text(), {cellText(r + 1, Lux), cellText(r + 1, LastResponded)});
    }

    QString error;
    const SensorStore store(m_db);
    const QList<SensorStore::Sensor> sensors = store.sensors(&error);
    // On a read failure the grid still takes the returned list, which may be empty.
    if (!error.isEmpty())
        emit failed(QStringLiteral("The sensor list could not be read: ") + error);
    // One row per sensor: a deleted sensor leaves no blank row behind.
    m_grid->setRowCount(int(sensors.size()));
    for (int n = 1; n <= sensors.size(); ++n) {
        const SensorStore::Sensor &sensor = sensors.at(n - 1);
        const QString box = QString::number(sensor.box);
        // A box with no kept reading gets an empty pair, so its Lux and time cells are blanked.
        const auto reading = readings.value(box);
        setCell(n, Box, box);
        setCell(n, Description, sensor.description);
        setCell(n, Lux, reading.first);
        setCell(n, LastResponded, reading.second);
        setCell(n, Log, sensor.logged ? QStringLiteral("True") : QStringLiteral("False"));
        // Every cell from Box to Log exists here, because setCell was just called for each.
        for (int c = Box; c <= Log; ++c)
            m_grid->item(n - 1, c)->setBackground(sensor.logged ? QBrush() : QBrush(Grey));
    }

    error.clear();
    const int interval = store.interval(&error);
    if (!error.isEmpty())
        emit failed(QStringLiteral("The sensor interval could not be read: ") + error);
    // On a read failure this shows whatever interval the store returned.
    m_interval->setText(QString::number(interval));
}

void SensorForm::showJudged(int row, bool answered, double correctedLux, const QDateTime &at)
{
    // row is the poll position; rows outside the grid, e.g. after a reload shrank it, are ignored.
    if (row < 1 || row > m_grid->rowCount())
        return;
    // The Box cell must exist before its background is set below.
    if (!m_grid->item(row - 1, Box))
        setCell(row, Box, QString());
    if (answered) {
        // Clears any earlier red mark. The time cell changes only on an answer, so a silent sensor
        // keeps the time of its last answer.
        m_grid->item(row - 1, Box)->setBackground(QBrush());
        setCell(row, Lux, SensorCalibration::luxCellText(correctedLux));
        setCell(row, LastResponded, DateText::monitorStamp(at));
    } else {
        m_grid->item(row - 1, Box)->setBackground(Red);
        setCell(row, Lux, QStringLiteral("???"));
    }
}

void SensorForm::showAsked(int previousRow, int row)
{
    // Unlike showJudged, this moves the green marker only while the window is shown.
    if (!isVisible())
        return;
    // Clears the previous row's green before marking the new row; the bounds and item checks cover
    // poll positions beyond the grid.
    if (previousRow >= 1 && previousRow <= m_grid->rowCount() && m_grid->item(previousRow - 1, Log))
        m_grid->item(previousRow - 1, Log)->setBackground(QBrush());
    if (row >= 1 && row <= m_grid->rowCount() && m_grid->item(row - 1, Log))
        m_grid->item(row - 1, Log)->setBackground(Green);
}

bool SensorForm::clampInterval()
{
    // Values at or below the maximum pass, negatives included; e.g. "45000" becomes "30000" and
    // returns true.
    if (NumberText::leadingNumber(m_interval->text()) <= SensorPolling::MaxInterval)
        return false;
    m_interval->setText(QString::number(SensorPolling::MaxInterval));
    return true;
}

void SensorForm::showRangeMessage()
{
    // The box is mostly left by a click elsewhere, often on Apply. A message shown while that
    // click's button is still held takes the window's activation and the button drops the click:
    // the message comes once the button is let go, and does not wait for its OK.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        // Retries every 20 ms until no mouse button is held.
        QTimer::singleShot(20, this, &SensorForm::showRangeMessage);
        return;
    }
    MessageBox::notify(QMessageBox::Critical, RangeMessage, this);
}

void SensorForm::intervalTextbox_LostFocus()
{
    if (clampInterval())
        showRangeMessage();
}

void SensorForm::applybutton_Click()
{
    // Apply checks the range itself too: the box need not have been left before.
    if (clampInterval())
        MessageBox::notify(QMessageBox::Critical, RangeMessage, this);
    // Only whole seconds from 0 to 30000 are stored; anything else reads as its whole part.
    const int seconds =
        qBound(0, int(NumberText::leadingNumber(m_interval->text())), SensorPolling::MaxInterval);
    // e.g. 12.7 is stored as 12 and -5 as 0; the box then shows the value actually stored.
    m_interval->setText(QString::number(seconds));
    // With 0 the polling reload below stops the timer, because SensorPolling::arm never fires on
    // 0.
    if (seconds == 0)
        MessageBox::information(
            QStringLiteral("you have selected no interval, effectively turning logging off"), this);
    QString error;
    // A failed store is only reported; the polling still reloads below and reads whatever the
    // database holds.
    if (!SensorStore(m_db).storeInterval(seconds, &error))
        emit failed(QStringLiteral("The sensor interval was not stored: ") + error);
    m_polling.GetSensorstoLog();
}

void SensorForm::AddNewSensorButton_Click()
{
    // One add window is made and reused while it exists. If it is destroyed, the QPointer turns
    // null, and a new one is built with fresh connections.
    if (!m_addForm) {
        m_addForm = new AddNewSensorForm(m_db, this);
        connect(m_addForm, &AddNewSensorForm::closed, this, [this] {
            // The polling reloads before the grid, so both see the newly added sensor.
            m_polling.GetSensorstoLog();
            GetSensorInfo();
        });
        connect(m_addForm, &AddNewSensorForm::failed, this, &SensorForm::failed);
    }
    m_addForm->show();
    m_addForm->raise();
    m_addForm->activateWindow();
}

void SensorForm::openProperties(int row)
{
    // row is 1-based; a row with no Box cell, or with a box number not above 0, opens nothing.
    const QTableWidgetItem *item = row >= 1 ? m_grid->item(row - 1, Box) : nullptr;
    if (!item || NumberText::leadingNumber(item->text()) <= 0)
        return;
    if (!m_propertiesForm) {
        // The properties window deletes itself on close, so the next double-click builds a fresh
        // one.
        m_propertiesForm = new SensorPropertiesForm(m_sensors, m_db, this);
        // The window's refresh request goes out through the polling's sender.
        m_propertiesForm->setLuxRequest([this](int box) { m_polling.sendLuxRequest(box); });
        // A save or a delete refills the grid and reloads the polling's list, calibrations and
        // interval.
        connect(m_propertiesForm, &SensorPropertiesForm::changed, this, [this] {
            GetSensorInfo();
            m_polling.GetSensorstoLog();
        });
        connect(m_propertiesForm, &SensorPropertiesForm::failed, this, &SensorForm::failed);
    }
    // The label is set before activation, because the window reads its sensor from that label.
    m_propertiesForm->BoxnumberLabel()->setText(item->text());
    m_propertiesForm->show();
    m_propertiesForm->raise();
    m_propertiesForm->activateWindow();
    // activate reloads the stored values for the box just set and asks that sensor for a fresh
    // reading.
    m_propertiesForm->activate();
}

void SensorForm::signOnHeard(int box)
{
    // Sign-ons only reach the add window while it is open.
    if (m_addForm && m_addForm->isVisible())
        m_addForm->signOnHeard(box);
}
