#pragma once

#include <QSqlDatabase>
#include <QTimer>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SensorTable;

// "Sensor Properties": one sensor's description, its fresh reading, the actual lux measured at it
// and the calibration factor that follows (actual / reading), whether it is logged; saves the
// edit with a history row, or deletes the sensor. Each activation reloads the stored values and
// asks the sensor again.
class SensorPropertiesForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int CheckLuxMs = 500;

    SensorPropertiesForm(SensorTable &sensors, const QSqlDatabase &db, QWidget *parent = nullptr);

    void setLuxRequest(std::function<void(int box)> request) { m_luxRequest = std::move(request); }

    // The window became the active one: reload and refresh.
    void activate();
    void RefreshButton_Click();
    void checkluxtimer_Timer();
    void SaveButton_Click();
    void Deletebutton_Click();

    QLabel *BoxnumberLabel() const { return m_boxLabel; }
    QLineEdit *DescriptionTextBox() const { return m_description; }
    QLabel *Luxlabel() const { return m_lux; }
    QLineEdit *ActualLuxTextbox() const { return m_actual; }
    QLabel *Calibrationlabel() const { return m_calibration; }
    QLabel *Lastcalibratedlabel() const { return m_lastCalibrated; }
    QCheckBox *LogThisSensorCheck() const { return m_log; }
    QTimer &checkluxtimer() { return m_checkLux; }

signals:
    // A save or deletion changed the sensors: the list and the polling reload.
    void changed();
    void failed(const QString &message);

protected:
    bool event(QEvent *event) override;

private:
    int box() const;
    void luxShown();
    void actualChanged();

    SensorTable &m_sensors;
    QSqlDatabase m_db;
    std::function<void(int)> m_luxRequest;
    QLabel *m_boxLabel;
    QLineEdit *m_description;
    QLabel *m_lux;
    QLineEdit *m_actual;
    QLabel *m_calibration;
    QLabel *m_lastCalibrated;
    QCheckBox *m_log;
    QPushButton *m_refresh;
    QPushButton *m_save;
    QPushButton *m_cancel;
    QPushButton *m_delete;
    QTimer m_checkLux;
    QString LoadedDescription;
    double LoadedCalibration = 0;
};
