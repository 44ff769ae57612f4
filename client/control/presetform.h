#pragma once

#include "controlservices.h"

#include <QMap>
#include <QTimer>
#include <QWidget>

class ChannelRow;
class ChannelSeek;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The light-levels editor: the operator picks an area and one of its presets (recalled on the
// bus), and gets one row per known channel of the area with its name and a level slider that
// sets the channel at once. It follows the area's preset, reads the levels of the rows in view
// from the bus, seeks an area's channels, and stores the present levels into presets.
//
// Code never sends a level: the bus's own reports, the follower of the current preset and the
// refreshes move the lists and sliders with OkToSendLevelChange cleared; only the operator's
// moves reach the bus.
class PresetForm : public QWidget
{
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Light Level Settings");
    static inline const QString ScanQuestion = QStringLiteral(
        "I don't have any previous information about how many circuits are in this area. I can scan the "
        "system for you to find how many there are if you like, it may take around 2 minutes.\r\rWould you "
        "like me to scan for available circuits?");
    static inline const QString RescanQuestion = QStringLiteral(
        "I can scan the system again for the circuits of this area, it may take around 2 minutes. The "
        "stored channels are replaced only once the scan has finished; channels found again keep their "
        "names.\r\rWould you like me to scan for available circuits?");

    explicit PresetForm(const ControlServices &services, QWidget *parent = nullptr);
    ~PresetForm() override;

    // Chooses an area as the operator would (the plan view's light-levels icon).
    void selectArea(int area);
    // The area list's choice (an operator's click, or selectArea).
    void AreaCombo_Click();
    void UnloadControls();
    // "Refresh Now": builds the rows not built yet and asks the levels of the rows in view.
    void LoadChannelSliders();

    int area() const { return m_area; }
    bool OkToSendLevelChange = false;
    bool LevelisbeingAdjusted = false;

    ChannelRow *row(int channel) const { return m_rows.value(channel); }
    QList<int> rowChannels() const { return m_rows.keys(); }
    // The channels whose rows the viewport shows now.
    QList<int> channelsInView() const;
    ChannelSeek *seek() const { return m_seek; }

    QComboBox *AreaCombo;
    QComboBox *PresetCombo;
    QPushButton *RefreshButton;
    QCheckBox *AutoRefreshCheck;
    QPushButton *seekchannelsbutton;
    QPushButton *StopChannelSeekbutton;
    QPushButton *SaveButton;
    QPushButton *SaveLevelstoAnotherPresetButton;
    QPushButton *exitbutton;
    QGroupBox *SavetoOtherPresetFrame;
    QListWidget *OtherPresetsListbox;
    QPushButton *Saveotherpresetsbutton;
    QPushButton *ExitOtherPresetsButton;
    QScrollArea *Frame1;
    QLabel *ChannelSeekLabel;
    QProgressBar *channelseekprogress;
    QLabel *LoadingxofxSlidersLabel;

    QTimer UnloadControlsTimer;
    QTimer CheckPresetTimer;
    QTimer checkforchangingpresettimer;
    QTimer CallRefreshbuttonTimer;
    QTimer ScrollIntervalTimer;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillAreaList();
    void PresetCombo_Click();
    void selectPresetQuietly(int row);
    void followCurrentPreset();
    void onLevelHeard(int area, int channel, int level, int opcode);
    void onSliderChanged(int channel, int percent);
    void sendLevel(int channel);
    void nameChannel(int channel, const QString &text);
    void startSeek();
    void finishSeekEarly();
    void onSeekStep(int channel);
    void onSeekFinished(int area, const QList<int> &channels);
    void saveLevels();
    void saveToOtherPresets();
    void placeOtherPresetsFrame();
    void fail(const QString &what, const QString &error);

    ControlServices m_services;
    ChannelSeek *m_seek;
    QWidget *ControlsPicture;
    QVBoxLayout *m_rowLayout;
    QLabel *m_selectAreaLabel;
    QMap<int, ChannelRow *> m_rows;
    int m_area = 0;
    int HeldChannel = 0;
    bool m_savingOthers = false;
};
