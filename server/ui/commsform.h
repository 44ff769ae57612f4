#pragma once

#include <QDialog>

class PortProbe;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ServerEngine;

// "Comms Preferences": the bus port and its line settings, USB mode and its read delay, the local
// address of the datagram socket and the server's role. Ports 1 to 16 are listed, those that
// cannot be opened marked " x"; the probe uses port objects of its own, so the live link runs on
// untouched until "Save and Exit" stores the settings and the console reopens the link.
class CommsForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int PortCount = 16;

    CommsForm(ServerEngine *engine, PortProbe *probe, QWidget *parent = nullptr);
    ~CommsForm() override;

    // Stores the settings; false when the port choice was refused (the other three are stored).
    bool SaveCommsSettings();
    void exitbutton_Click();
    void USBDelayTextBox_LostFocus();

signals:
    // The settings are stored: the console reopens the link.
    void saved();

private:
    void Form_Load();
    void fillPorts();
    static void selectText(QComboBox *combo, const QString &text);

    ServerEngine *m_engine;
    PortProbe *m_probe;

    QComboBox *com1baudcombo;
    QComboBox *com1databitscombo;
    QComboBox *com1paritycombo;
    QComboBox *com1stopbitscombo;
    QComboBox *ComPortCombo;
    QCheckBox *UseUSBCheck;
    QLabel *USBDelayLabel;
    QLineEdit *USBDelayTextBox;
    QRadioButton *PrimaryServerOption;
    QRadioButton *SecondaryServerOption;
    QComboBox *LocalIPCombo;
    QPushButton *exitbutton;
};
