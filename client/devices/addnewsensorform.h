#pragma once

#include <QSqlDatabase>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

// "Add New Sensor": adds a sensor by its typed box number, or by the box number of a sign-on
// heard while "Listen for Sign-on" is ticked. However it closes, the polling reloads.
class AddNewSensorForm : public QWidget
{
    Q_OBJECT
public:
    AddNewSensorForm(const QSqlDatabase &db, QWidget *parent = nullptr);

    void SaveButton_Click();
    void signOnHeard(int box);

    QLineEdit *Boxnumbertextbox() const { return m_box; }
    QLineEdit *DescriptionTextBox() const { return m_description; }
    QCheckBox *ListenCheck() const { return m_listen; }

signals:
    void closed();
    void failed(const QString &message);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QSqlDatabase m_db;
    QLineEdit *m_box;
    QLineEdit *m_description;
    QCheckBox *m_listen;
    QPushButton *m_save;
    QPushButton *m_cancel;
};
