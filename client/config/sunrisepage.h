#pragma once

#include <QWidget>

class ClientSettings;
class QComboBox;
class QLabel;
class QLineEdit;

// The "Sunrise/Sunset" page: the site's latitude and longitude as magnitudes with their
// directions, and the time zone, which is always the operating system's and only shown.
class SunrisePage : public QWidget
{
    Q_OBJECT
public:
    explicit SunrisePage(ClientSettings &settings, QWidget *parent = nullptr);

    void load();

    // The name the operating system gives its zone now: the daylight-time name while daylight
    // saving is in force, else the standard name; "Not set to use Daylight Savings" for a zone
    // without daylight saving.
    static QString daylightName();

signals:
    void edited();

private:
    ClientSettings &m_settings;
    QLineEdit *LatTextbox;
    QComboBox *NorthSouthCombo;
    QLineEdit *LongTextbox;
    QComboBox *EastWestCombo;
    QLineEdit *TimeZoneTextBox;
    QLabel *DayLightNameLabel;
};
