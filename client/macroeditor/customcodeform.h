#pragma once

#include <QSqlDatabase>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// "Custom Codes and Capture": the site's named bus packets. A code is typed as eight hex bytes
// (or caught from the bus with "Listen to Network"), its checksum worked out, sent once as a
// test, and stored under a name; it is stored only as a whole, valid packet.
class CustomCodeForm : public QWidget
{
    Q_OBJECT
public:
    struct Services
    {
        std::function<QSqlDatabase()> database;
        std::function<void(const QByteArray &)> sendRS232;
        std::function<void(const QString &)> reportError; // for the monitor
    };

    CustomCodeForm(Services services, QWidget *owner);
    ~CustomCodeForm() override;

    void Form_Load();
    // A packet heard on the bus: shown in the code field while "Listen to Network" is ticked.
    void heard(const QString &packetText);

    void CustomCombo_Click();
    void calcchecksum_Click();
    void NewButton_Click();
    void Deletebutton_Click();
    void SaveButton_Click();
    void TestButton_Click();

    QComboBox *CustomCombo;
    QLineEdit *CustomCodeTextBox, *PhastTextBox;
    QCheckBox *ListenCheck;
    QPushButton *NewButton, *Deletebutton, *SaveButton, *exitbutton, *TestButton, *calcchecksum;

signals:
    // A code was stored or deleted: triggers, button rules and macro lists reload.
    void customCodesChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The key of the code whose name the list shows, when it was picked and not retyped.
    qint64 pickedId() const;

    Services m_services;
};
