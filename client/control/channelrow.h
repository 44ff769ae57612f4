#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QSlider;
class QStackedLayout;

// One channel's row of the light-levels editor: number, editable name, level slider 0-100 %
// (with "Don't Care" behind it), the percentage box, a bulb that glows with the level and the
// "?" shown while the level is being asked. The row shows; the editor decides what is sent.
class ChannelRow : public QWidget
{
    Q_OBJECT
public:
    static inline const QString DontCareText = QStringLiteral("Don't Care : levels can not be set");

    ChannelRow(int channel, const QString &name, QWidget *parent = nullptr);

    int channel() const { return m_channel; }
    // The bulb's colour for a level in per cent: black at 0 %, dim yellow at 1 % up to full yellow.
    static QColor bulbColour(int percent);

    // "?" shown and bulb hidden while the level is asked.
    void setAsking();
    // A level report: shows the slider, its level and the bulb (L != 0, the caller has set its
    // value) or, for 0, the "Don't Care" text with neither a level nor a bulb.
    void showReported(int level);
    bool isDontCare() const;

    QLabel *ChannelNumberLabel;
    QLineEdit *ChannelDescTextBox;
    QSlider *LevelScroll;
    QLabel *DontCareLabel;
    QLabel *PercentLabel;
    QLineEdit *LevelPercentageTextBox;
    QLabel *lightbulb;
    QLabel *QueryChannelLabel;

signals:
    // Every change of the slider's value, by the operator or by code.
    void levelChanged(int channel, int percent);
    void sliderHeld(int channel);
    void sliderLetGo(int channel);
    // The focus left the name box.
    void nameEdited(int channel, const QString &text);

private:
    void showLevel(int percent);
    void percentEntered();

    int m_channel;
    QStackedLayout *m_sliderStack;
};
