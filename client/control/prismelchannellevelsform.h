#pragma once

#include "controlservices.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Prismel Channel Values": the named levels of one light-box channel (a level 0-255 and its
// name, each stored with its ready bus packet), added by hand or from the favourites that other
// boxes use, and deleted from the list.
class PrismelChannelLevelsForm : public QWidget
{
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Prismel Channel Values");
    static inline const QString NeedBoth =
        QStringLiteral("You need to enter a Level for this channel and then a Description of it. e.g.  22%, "
                       "Clockwise Fast  or  "
                       "13%, RED");
    static inline const QString OutOfRange = QStringLiteral("The level must be expressed as 0-255");
    static inline const QString Duplicate =
        QStringLiteral("That Channel level or Description has already been assigned for this Light Box");

    // The channel: the light-box window's area entry text, the channel and its description, and
    // the box number whose own levels the favourites leave out.
    PrismelChannelLevelsForm(const ControlServices &services, const QString &areaText, int channel,
                             const QString &description, int boxNumber, QWidget *parent = nullptr);
    ~PrismelChannelLevelsForm() override;

    void FillChannelLevels();
    void enterbutton_Click();
    void FavouritesCombo_Click(int index);
    void DeleteChannelLevel();
    // "(50.2%)" for 128.
    static QString percentText(const QString &levelText);

    QLabel *AreaLabel;
    QLabel *ChannelLabel;
    QLabel *ChannelDescLabel;
    QListWidget *ChannelLevelsListBox;
    QLineEdit *LevelTextBox;
    QLabel *PercentLabel;
    QLineEdit *ChannelLevelDescTextbox;
    QComboBox *FavouritesCombo;
    QPushButton *enterbutton;
    QPushButton *OkButton;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int area() const;
    int channel() const;

    ControlServices m_services;
    int m_boxNumber;
};
