#pragma once

#include "controlservices.h"

#include <QDialog>
#include <QPointer>

class InputForm;
class QPushButton;
class QTableWidget;

// "Area Names": gives area numbers names and the presets of a named area names. Every change is
// written at once; closing the window makes the main window reload its name tables.
class AreaNameForm : public QDialog
{
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Area Names - (Corvessa)");
    static inline const QString InvalidName =
        QStringLiteral("Sorry, you can only use Letters and Numbers for Area names, and names can not begin "
                       "with a numeric...");
    static inline const QString BlankName =
        QStringLiteral("You can not assign a blank name to an area. To delete an area, highlight the name "
                       "and press the DEL key.");
    static inline const QString NameAreaFirst =
        QStringLiteral("you should name the area before you attempt to name presets for this area");
    static inline const QString NamePresetFirst = QStringLiteral(
        "You need to give this Preset number a name, before you can copy it to Presets in other Areas");

    explicit AreaNameForm(const ControlServices &services, QWidget *parent = nullptr);

    void UpdateAreaGrid();
    void UpdatePresetGrid();
    // The area of the selected row of the area grid (0 for the first row).
    int selectedArea() const;
    int selectedPreset() const;
    void selectArea(int area);
    void selectPreset(int preset);

    // A double-click on a row: opens the naming dialog (returned for the caller to fill in).
    InputForm *nameArea();
    InputForm *namePreset();
    void deleteSelectedName(QTableWidget *grid);
    void ApplytoAllButton_Click();

    QTableWidget *AreasFlexGrid;
    QTableWidget *PresetsFlexGrid;
    QPushButton *ApplytoAllButton;
    QPushButton *exitbutton;
    QPushButton *CancelButton;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void areaChosen();
    bool saveName(bool area, int number, const QString &text);
    void writeFailed(const QString &what, const QString &error);

    ControlServices m_services;
    QPointer<InputForm> m_input;
};
