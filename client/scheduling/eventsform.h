#pragma once

#include "eventtriggertable.h"

#include <QWidget>

class QComboBox;
class QPushButton;

// "Events": the editor of the bus-event triggers of table Events. A trigger is named and runs its
// macro when an area is heard going to a preset, or when a custom code is heard, or both. Every save
// and delete emits triggersChanged(), on which the client reloads the triggers it fires.
class EventsForm : public QWidget
{
    Q_OBJECT
public:
    // `db`: the configuration database, open while the window lives.
    explicit EventsForm(const QSqlDatabase &db, QWidget *parent = nullptr);

    // Fills every list afresh; nothing chosen, the name empty.
    void Form_Load();
    // Refills the macro list (after the macros changed); the macro choice is lost.
    void UpdateControls();

    void eventcombo_Click();
    void eventcombo_LostFocus();
    void AreaCombo_Click();
    void NewButton_Click();
    void OkButton_Click();
    void Deletebutton_Click();
    void CancelButton_Click();

    QComboBox *eventcombo;
    QComboBox *AreaCombo;
    QComboBox *PresetCombo;
    QComboBox *CustomCodeCombo;
    QComboBox *MacroCombo;
    QPushButton *NewButton;
    QPushButton *Deletebutton;
    QPushButton *OkButton;
    QPushButton *CancelButton;

signals:
    void triggersChanged();
    // A failed write for the monitor: origin and comment.
    void monitorLine(const QString &origin, const QString &comment);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void emptyAll();
    // Tells the operator that a write failed.
    void tellFailure(const QString &what);

    EventTriggerTable m_table;
};
