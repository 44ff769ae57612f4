#pragma once

#include <QSqlDatabase>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "RollCallable Devices on this System": the installed bus devices, the members of each named
// roll call (ticked in the list) and the actions after a run in which a device stayed silent.
// Devices and memberships are written at once; the actions by their own button.
class RollCallForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int AllDevices = 0;

    explicit RollCallForm(const QSqlDatabase &db, QWidget *parent = nullptr);

    void LoadDeviceTypeList(bool showAll);
    void MasterDeviceListbox_Click();
    void RollCallNameCombo_Click();
    void enterbutton_Click();
    void deleteSelectedDevice();
    void NewButton_Click();
    void Deletebutton_Click();
    void SaveActionsButton_Click();

    QComboBox *RollCallNameCombo() const { return m_name; }
    QListWidget *MasterDeviceListbox() const { return m_types; }
    QCheckBox *ShowalldevicesCheck() const { return m_showAll; }
    QTreeWidget *ListView() const { return m_list; }
    QLineEdit *Boxnumbertextbox() const { return m_box; }
    QLineEdit *DescriptionTextBox() const { return m_description; }
    QCheckBox *emailCheck() const { return m_emailCheck; }
    QLineEdit *RecipientTextbox() const { return m_recipients; }
    QCheckBox *MacroCheck() const { return m_macroCheck; }
    QComboBox *MacroCombo() const { return m_macro; }
    int SelectedDeviceID() const { return m_selectedDeviceId; }

signals:
    void failed(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillNames();
    void selectAllDevices();
    void itemChanged(QTreeWidgetItem *item, int column);
    void itemClicked(QTreeWidgetItem *item);
    void report(const QString &what, const QString &error);
    QString rollCallName() const;

    QSqlDatabase m_db;
    QComboBox *m_name;
    QListWidget *m_types;
    QCheckBox *m_showAll;
    QTreeWidget *m_list;
    QLineEdit *m_box;
    QLineEdit *m_description;
    QPushButton *m_enter;
    QCheckBox *m_emailCheck;
    QLineEdit *m_recipients;
    QCheckBox *m_macroCheck;
    QComboBox *m_macro;
    QPushButton *m_saveActions;
    QPushButton *m_new;
    QPushButton *m_delete;
    QPushButton *m_exit;
    int m_selectedDeviceId = 0;
    bool m_filling = false;
};
