#pragma once

#include <QWidget>

class ClientSettings;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The "Database Logging" page: the monitor and sensor logging switches with their maximum sizes
// and reset buttons, and the number of monitor rows reloaded at start-up. A switch enables or
// disables its group's size box, reset button and "Max Log Size" label. The rows box is brought
// into 0 to 10000 when it loses the focus.
class LoggingPage : public QWidget
{
    Q_OBJECT
public:
    static const QString MonitorWarning;
    static const QString SensorWarning;
    static const QString Question;

    explicit LoggingPage(ClientSettings &settings, QWidget *parent = nullptr);

    void load();

signals:
    void edited();
    // A reset failed: for a monitor line.
    void failed(const QString &message);

private:
    // Each switch enables or disables its group.
    void EnableMonitorLogCheck_Click();
    void EnableSensorLogCheck_Click();
    void LoadFromMonitorLogTextbox_LostFocus();
    void ResetMonitorLogButton_Click();
    void ResetSensorLogButton_Click();
    void reset(const QString &warning, bool (*empty)(QString *), const QString &done);

    ClientSettings &m_settings;
    QCheckBox *EnableMonitorLogCheck;
    QLabel *monitorloglabel1;
    QLineEdit *MaxMonitorLogTextBox;
    QPushButton *ResetMonitorLogButton;
    QLineEdit *LoadFromMonitorLogTextbox;
    QCheckBox *EnableSensorLogCheck;
    QLabel *sensorloglabel1;
    QLineEdit *MaxSensorLogTextBox;
    QPushButton *ResetSensorLogButton;
};
