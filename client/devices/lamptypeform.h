#pragma once

#include <QPointer>
#include <QSqlDatabase>
#include <QWidget>

class LampPropertiesForm;
class LampTypeEditForm;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Lamp Types": the catalogue of lamp fitting types with their rated wattage. A type is added
// here; a right click on a row offers Edit, Delete and Properties (its load curve).
class LampTypeForm : public QWidget
{
    Q_OBJECT
public:
    explicit LampTypeForm(const QSqlDatabase &db, QWidget *parent = nullptr);
    ~LampTypeForm() override;

    void GetLampTypes();
    void enterbutton_Click();
    // The pop-up entries, for the row of that description.
    void Edit_Click(int row);
    void Delete_Click(int row);
    void Properties_Click(int row);

    QLineEdit *LampDescTextBox() const { return m_description; }
    QLineEdit *RatedWattageTextBox() const { return m_wattage; }
    QTableWidget *LampTypesFlexGrid() const { return m_grid; }
    LampTypeEditForm *editForm() const;
    LampPropertiesForm *propertiesForm() const;

signals:
    void failed(const QString &message);

private:
    void report(const QString &what, const QString &error);
    void popup(const QPoint &position);

    QSqlDatabase m_db;
    QLineEdit *m_description;
    QLineEdit *m_wattage;
    QPushButton *m_enter;
    QTableWidget *m_grid;
    QPointer<LampTypeEditForm> m_edit;
    QPointer<LampPropertiesForm> m_properties;
};
