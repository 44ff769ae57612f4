#pragma once

#include "controlservices.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class PrismelChannelLevelsForm;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Prismel LightBox info": defines the fibre-optic light boxes, each on three consecutive
// channels of one area with a description per channel, and opens the named levels of a channel.
// A refused save keeps the operator's entries; Delete asks first.
class PrismelLightBoxForm : public QWidget
{
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Prismel LightBox info");
    static inline const QString SelectBoxFirst = QStringLiteral("select a Light Box number first");
    static inline const QString NoBoxNumber =
        QStringLiteral("You need to enter a number between 1-255 for the LightBox");
    static inline const QString NoArea =
        QStringLiteral("You need to enter an Area and select Channels before saving");
    static inline const QString NoDescription =
        QStringLiteral("You must enter a description for each channel in the light box. This description "
                       "will be used to refer to "
                       "this channel in the future.");
    static inline const QString NoChannel = QStringLiteral(
        "You must select a Channel number and assign a name for it before saving this LightBox number");

    explicit PrismelLightBoxForm(const ControlServices &services, QWidget *parent = nullptr);

    // Picks a box number, an area, a first channel as the operator would.
    void chooseBox(int number);
    void chooseArea(int area);
    void chooseFirstChannel(int channel);
    // Validates and stores the box (and rebuilds every named level's packet); false when refused.
    bool SaveLightBox();
    void SaveButton_Click();
    void NewButton_Click();
    void Deletebutton_Click();
    // Stores the box and opens the named levels of its channel k (1..3).
    PrismelChannelLevelsForm *ChannelLevels_Click(int k);
    PrismelChannelLevelsForm *channelLevelsForm() const;

    QComboBox *LightBoxCombo;
    QComboBox *AreaCombo;
    QComboBox *FirstChannelCombo;
    QLabel *SecondChannelLabel;
    QLabel *ThirdChannelLabel;
    QLineEdit *FirstChannelTextBox;
    QLineEdit *SecondChannelTextBox;
    QLineEdit *ThirdChannelTextBox;
    QPushButton *Channel1Levelsbutton;
    QPushButton *Channel2Levelsbutton;
    QPushButton *Channel3Levelsbutton;
    QPushButton *NewButton;
    QPushButton *Deletebutton;
    QPushButton *SaveButton;
    QPushButton *CancelButton;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    int boxNumber() const;
    void LightBoxCombo_Click();
    void AreaCombo_Click();
    void FirstChannelCombo_Click();
    void clearEntries();
    void refuse(QMessageBox::Icon icon, const QString &text);

    ControlServices m_services;
    QPointer<PrismelChannelLevelsForm> m_levels;
};
