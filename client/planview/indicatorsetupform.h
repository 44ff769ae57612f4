#pragma once

#include <QDialog>
#include <QList>
#include <optional>

class PlanViewForm;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTableWidget;

// "Indicator Setup": the area an indicator monitors and controls, the colour and optional icon
// it shows for each preset of that area (shared by every indicator of the area on the drawing),
// the colour for any other preset, and, in the wide form, the channels its preset window offers.
// Every change is stored at once.
class IndicatorSetupForm : public QDialog
{
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Indicator Setup");
    static inline const QString SelectFirst =
        QStringLiteral("You need to select an Area/Preset before trying to enter anything");

    explicit IndicatorSetupForm(PlanViewForm *planView);

    QComboBox *AreaCombo;
    QComboBox *PresetCombo;
    QLabel *ColourLabel;
    QLabel *IconPicture;
    QPushButton *enterbutton;
    QTableWidget *IndicatorFlexGrid;
    QLabel *DefaultColourLabel;
    QPushButton *AdvancedButton;
    QListWidget *ChannelListBox;
    QListWidget *SwitchingListbox;

    qint64 indicatorKey() const { return m_key; }
    bool isWide() const;

    void chooseArea(int area);
    void enter();
    // Delete on the grid's current row.
    void deleteMapping();
    void chooseColour();
    void chooseDefaultColour();
    void chooseIcon();
    void toggleWidth();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void RefreshMappingGrid();
    void areaChosen();
    void showChannelNames(int area);
    void loadTicks();
    void channelTicked(QListWidgetItem *item);
    void switchingTicked(QListWidgetItem *item);
    void setSwatch(QLabel *label, const QColor &colour);
    bool pickColour(const QColor &initial, QColor *chosen);
    void reportFailure(const QString &text);

    PlanViewForm *m_planView;
    qint64 m_key = 0;
    std::optional<QString> m_icon;
    bool m_loading = false;
    bool m_wasActive = false;
    bool m_choosing = false;
    bool m_wide = false;
    QList<QWidget *> m_channelWidgets;
};
