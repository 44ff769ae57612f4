#pragma once

#include <QSqlDatabase>
#include <QWidget>

class QLineEdit;
class QPushButton;

// "Edit": changes the description and rated wattage of one lamp fitting type; the type keeps its
// key, so its fittings on channels and its load curve stay with it.
class LampTypeEditForm : public QWidget
{
    Q_OBJECT
public:
    LampTypeEditForm(const QSqlDatabase &db, const QString &description, const QString &wattage,
                     QWidget *parent = nullptr);

    void enterbutton_Click();

    QString OldDescription;
    QLineEdit *LampDescTextBox() const { return m_description; }
    QLineEdit *RatedWattageTextBox() const { return m_wattage; }

signals:
    void changed();

private:
    QSqlDatabase m_db;
    QLineEdit *m_description;
    QLineEdit *m_wattage;
    QPushButton *m_enter;
};
