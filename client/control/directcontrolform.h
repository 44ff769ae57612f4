#pragma once

#include "controlservices.h"

#include <QTimer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// "Direct Control": recalls a preset in an area by hand, shows which preset the area is in, and
// starts or enables a macro by name. Only an entry chosen from a list is acted on: Enter in a
// list chooses the first entry that begins with the typed text, and an empty or unknown text
// does nothing.
class DirectControlForm : public QWidget
{
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Direct Control");

    explicit DirectControlForm(const ControlServices &services, QWidget *parent = nullptr);

    // Refills the area and macro lists (the macro editor calls it after a change of macros).
    void UpdateControls();
    void AreaCombo_Click();
    void AreaPresetButton_Click();
    void MacroCombo_Click();
    void MacroButton_Click();
    void CheckPresetTimer_Timer();

    QComboBox *AreaCombo;
    QComboBox *PresetCombo;
    QPushButton *AreaPresetButton;
    QLabel *AreaisinPresetLabel;
    QComboBox *MacroCombo;
    QPushButton *MacroButton;
    QCheckBox *macroenabledcheck;
    QPushButton *viewbutton;
    QPushButton *exitbutton;
    QTimer CheckPresetTimer;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The entry the list shows as chosen, -1 when its text is not an entry's own.
    static int chosenEntry(const QComboBox *list);
    bool enterPressed(QComboBox *list);
    void macroenabledcheck_Click();

    ControlServices m_services;
};
