#pragma once

#include "commondialogpositioningform.h"
#include "controlservices.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Button Assignment": the label, macro and hidden flag of one main button, and under "Advanced"
// its multi-state rules (when an area reaches a preset, or a custom code is heard, the button
// takes another label, colour and next macro). Save makes the main window reload its buttons and
// rules at once.
class ButtonAssignmentForm : public QDialog
{
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Button Assignment");
    static inline const QString NoLabel = QStringLiteral("You need to enter a button label for this line");
    static inline const QString NoMacro = QStringLiteral("You need to select a macro to execute");
    static inline const QString NoTrigger = QStringLiteral(
        "You need to choose an Area and a Preset, or a Custom Code, that this line listens for");
    static inline const QString Duplicate =
        QStringLiteral("You already have that event listed for this button");

    // Opens the dialog for one button as the main window's right click does: the stored label,
    // macro and hidden flag.
    ButtonAssignmentForm(const ControlServices &services, int buttonindex, QWidget *parent = nullptr);

    int buttonindex() const { return m_buttonindex; }
    // Refills every list from the database (the macro editor's refresh).
    void UpdateControls();
    void FillButtonRulesGrid();
    void setColourPicker(CommonDialogPositioningForm::Picker picker) { m_picker = std::move(picker); }
    // The swatch's colour as stored: RGB with red in the lowest byte, or the button-face colour.
    qint64 colour() const { return m_colour; }

    void SaveButton_Click();
    void Deletebutton_Click();
    void enterbutton_Click();
    void ColourLabel_Click();
    void AreaCombo_Click();

    QLineEdit *buttonlabeltextbox;
    QComboBox *MacroCombo;
    QCheckBox *HideButtonCheck;
    QCheckBox *AdvancedCheck;
    QPushButton *SaveButton;
    QPushButton *Deletebutton;
    QPushButton *exitbutton;
    QFrame *Frame1;
    QComboBox *AreaCombo;
    QComboBox *PresetCombo;
    QComboBox *CustomCombo;
    QLineEdit *ButtonLabel1Textbox;
    QLabel *ColourLabel;
    QComboBox *Macro1Combo;
    QPushButton *enterbutton;
    QTableWidget *ButtonFlexGrid;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AdvancedCheck_Click();
    void HideButtonCheck_Click();
    void showColour();
    void failed(const QString &what, const QString &error);

    ControlServices m_services;
    int m_buttonindex;
    qint64 m_colour;
    CommonDialogPositioningForm::Picker m_picker;
};
