#pragma once

#include "commssettings.h"
#include "serialportprobe.h"

#include <QWidget>

class ClientSettings;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// The "Comms" page: serial link (port, line settings, USB adapter delay, release rate) or network
// link (primary and secondary server, local address). It edits the settings only: the live port and
// sockets are left alone until the dialog's OK has stored the page and the bus link is reopened.
// The release rate acts at once, as the outbox interval, when its box loses the focus.
class CommsPage : public QWidget
{
    Q_OBJECT
public:
    explicit CommsPage(ClientSettings &settings, QWidget *parent = nullptr);

    // Fills the lists and shows the stored comms row. localAddresses: this PC's addresses, offered
    // after 127.0.0.1; ports: the probed ports 1 to 16.
    void load(const CommsSettings &comms, const QStringList &localAddresses,
              const QList<SerialPortProbe::Port> &ports);
    // The page as settings to store.
    CommsSettings edited() const;
    QString localIp() const;

    // The two link options may not be used while the dialog loads.
    void setModeChoiceEnabled(bool enabled);

signals:
    void settingsEdited();
    void releaseRateChanged(int ms);
    // A server box was left holding an address that fails the check.
    void invalidServerAddress(const QString &text);

private:
    void ComOption_Click();
    void TCPOption_Click();
    void USBCheck_Click();
    void ReleaserateTextBox_LostFocus();
    void serverBoxLeft(QLineEdit *box);
    static void selectText(QComboBox *list, const QString &text);

    ClientSettings &m_settings;
    CommsSettings m_loaded;
    QRadioButton *ComOption;
    QRadioButton *TCPOption;
    QComboBox *ComPortCombo;
    QComboBox *com1baudcombo;
    QComboBox *com1databitscombo;
    QComboBox *com1paritycombo;
    QComboBox *com1stopbitscombo;
    QCheckBox *USBCheck;
    QLineEdit *USBDelayTextBox;
    QLineEdit *ReleaserateTextBox;
    QLineEdit *servernametextbox;
    QLineEdit *SecondaryServerNameTextbox;
    QComboBox *LocalIPCombo;
};
