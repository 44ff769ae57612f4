#pragma once

#include "addnewsensorform.h"
#include "sensorpropertiesform.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableWidget;
class SensorPolling;
class SensorTable;

// "Sensor Lux Levels": every sensor with its latest corrected reading and the time of its last
// answer, the logging interval, and the way to the windows that add and set up a sensor. The
// polling writes its marks into the grid, shown or not: a logged sensor's row is its position in
// the poll list.
class SensorForm : public QWidget
{
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Sensor Lux Levels");

    SensorForm(SensorPolling &polling, SensorTable &sensors, const QSqlDatabase &db,
               QWidget *parent = nullptr);
    ~SensorForm() override;

    // Refills the grid from table Sensors and the interval box from SensorInterval.
    void GetSensorInfo();

    // The polling's marks.
    void showJudged(int row, bool answered, double correctedLux, const QDateTime &at);
    void showAsked(int previousRow, int row);
    // A sensor's sign-on heard on the bus, for the new-sensor window while it listens.
    void signOnHeard(int box);

    void applybutton_Click();
    void intervalTextbox_LostFocus();
    void AddNewSensorButton_Click();
    // A double-click on a grid row: the properties window of its sensor.
    void openProperties(int row);

    QTableWidget *SensorFlexgrid() const { return m_grid; }
    QLineEdit *intervalTextbox() const { return m_interval; }
    AddNewSensorForm *addNewSensorForm() const { return m_addForm; }
    SensorPropertiesForm *propertiesForm() const { return m_propertiesForm; }

signals:
    // A store failed: for a monitor line.
    void failed(const QString &message);

private:
    void setCell(int row, int column, const QString &text);
    // Puts 30000 in the interval box when its value is above; true when it did.
    bool clampInterval();
    void showRangeMessage();
    QString cellText(int row, int column) const;

    SensorPolling &m_polling;
    SensorTable &m_sensors;
    QSqlDatabase m_db;
    QTableWidget *m_grid;
    QLineEdit *m_interval;
    QPushButton *m_apply;
    QPushButton *m_cancel;
    QPushButton *m_addNew;
    QPointer<AddNewSensorForm> m_addForm;
    QPointer<SensorPropertiesForm> m_propertiesForm;
};
