#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

// "SMS Communications": the dialogue with the GSM modem (the last lines in view), the port the
// modem was found on, its last output, and the sender and text of the last message received.
// Closing it from its title bar asks first and then ends SMS control until the next start.
class GPRSForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MaxLines = 200;

    explicit GPRSForm(QWidget *parent = nullptr);

    // Appends a line; beyond MaxLines the list starts again with "--Cleared list at ...".
    void AddtoCommsList(const QString &line);
    void ClearListButton_Click();
    void showMessage(const QString &number, const QString &text);
    // The operator's close: asks, and on Yes says that SMS control has stopped and emits
    // stopRequested(). False when the operator keeps the window.
    bool Form_QueryUnload();

    QListWidget *CommsListbox;
    QPushButton *ClearListButton;
    QLabel *CommsDialogLabel;
    QLabel *SystemTalkLabel;
    QLabel *PhoneNumberLabel;
    QLabel *MessageLabel;

signals:
    // The operator closed the window and confirmed: SMS control ends.
    void stopRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
};
