#pragma once

#include "controlservices.h"

#include <QList>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

// The small preset window of one plan indicator's area: shows and recalls the area's preset,
// and gives direct control over the indicator's channels (a level slider, or On/Off buttons for a
// switched channel), blinks one channel to find its lamps, re-reads the levels from the bus and
// stores the present levels as a preset. It lives while it is active: a click elsewhere closes it.
//
// The operator's moves, On/Off and the blinking send levels; a Refresh only shows what the bus
// reported and sends nothing.
class FloatingPresetComboForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RowTwips = 300;

    struct Row
    {
        int channel = 0;
        QLineEdit *ChannelNameTextBox = nullptr;
        QSlider *LevelScroll = nullptr;
        QPushButton *OffButton = nullptr;
        QPushButton *OnButton = nullptr;
        QLabel *PercentageLabel = nullptr;
        QRadioButton *FlashOption = nullptr;
    };

    // Opens nothing by itself: the opener sets the area, the indicator, the caption and the
    // preset list (open()), places the window and shows it.
    FloatingPresetComboForm(const ControlServices &services, int area, qint64 planIndicatorId,
                            QWidget *parent = nullptr);

    // The opener's part: asks the area's preset, starts the check, sets the caption and the list.
    void open(const QString &areaName);

    int area() const { return m_area; }
    qint64 ThePlanIndicatorID() const { return m_planIndicatorId; }
    int ChannelCount() const { return int(m_rows.size()); }
    bool ChannelsShown() const { return m_channelsShown; }
    const Row &row(int r) const { return m_rows.at(r - 1); }
    int FlashRow() const { return m_flashRow; }

    void ChannelsButton_Click();
    void GoButton_Click();
    void RefreshButton_Click();
    void SavetoPresetButton_Click();
    // Releasing the mouse on the flash option of row r.
    void FlashOption_Click(int r);
    void Flashchanneltimer_Timer();

    QComboBox *PresetCombo;
    QPushButton *GoButton;
    QPushButton *ChannelsButton;
    QPushButton *RefreshButton;
    QPushButton *SavetoPresetButton;
    QWidget *Picture1;
    QTimer CheckPresetTimer;
    QTimer Flashchanneltimer;
    QTimer ScrollIntervalTimer;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Left edges and widths, in pixels, of the parts of a channel row.
    struct Columns
    {
        int name = 0; // the name box's width
        int slider = 0;
        int percent = 0;
        int percentWidth = 0;
        int flash = 0;
    };
    // Lays the rows' columns out for these names and fits the window's width to them.
    Columns layColumns(const QStringList &names);
    void build();
    void CheckPresetTimer_Timer();
    void setSliderQuietly(int r, int percent);
    void sendRow(int r, int level);
    void stopBlinking();
    void setHeight(int twips);

    ControlServices m_services;
    int m_area;
    qint64 m_planIndicatorId;
    QList<Row> m_rows;
    bool m_built = false;
    bool m_wasActive = false;
    bool m_channelsShown = false;
    bool m_codeChange = false;
    int m_flashRow = 0;
    int m_flashSavedLevel = 0;
    int m_heldRow = 0;
    int m_tickCount = 0;
};
