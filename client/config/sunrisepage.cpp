/*
 * Builds the page that edits the site position in the shared ClientSettings object. The
 * constructor lays out the widgets and connects each latitude, longitude and direction edit so
 * that it writes straight into the settings and emits edited. load copies the settings into the
 * widgets and has to run after the settings have been read. The time-zone box has no connection,
 * so its text never reaches the settings from this page.
 */
#include "sunrisepage.h"

#include "clientsettings.h"
#include "clock.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimeZone>
#include <QVBoxLayout>

SunrisePage::SunrisePage(ClientSettings &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings), LatTextbox(new QLineEdit), NorthSouthCombo(new QComboBox),
      LongTextbox(new QLineEdit), EastWestCombo(new QComboBox), TimeZoneTextBox(new QLineEdit),
      DayLightNameLabel(new QLabel)
{
    // The object names let other code look the widgets up by name.
    LatTextbox->setObjectName(QStringLiteral("LatTextbox"));
    NorthSouthCombo->setObjectName(QStringLiteral("NorthSouthCombo"));
    LongTextbox->setObjectName(QStringLiteral("LongTextbox"));
    EastWestCombo->setObjectName(QStringLiteral("EastWestCombo"));
    TimeZoneTextBox->setObjectName(QStringLiteral("TimeZoneTextBox"));
    DayLightNameLabel->setObjectName(QStringLiteral("DayLightNameLabel"));
    // South sits at index 0, so each combo shows South or East until load selects the stored text.
    NorthSouthCombo->addItems({QStringLiteral("South"), QStringLiteral("North")});
    EastWestCombo->addItems({QStringLiteral("East"), QStringLiteral("West")});

    auto *frame = new QGroupBox(QStringLiteral("Global Position"), this);
    frame->setObjectName(QStringLiteral("GlobalPositionFrame"));
    auto *grid = new QGridLayout(frame);
    grid->addWidget(new QLabel(QStringLiteral("Latitude"), frame), 0, 0);
    grid->addWidget(LatTextbox, 0, 1);
    grid->addWidget(NorthSouthCombo, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Longitude"), frame), 1, 0);
    grid->addWidget(LongTextbox, 1, 1);
    grid->addWidget(EastWestCombo, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Time Zone (hours from UTC)"), frame), 2, 0);
    grid->addWidget(TimeZoneTextBox, 2, 1);
    grid->addWidget(DayLightNameLabel, 3, 1, 1, 2);
    // The empty fourth column takes the spare width, so the three used columns keep their natural
    // size.
    grid->setColumnStretch(3, 1);
    auto *page = new QVBoxLayout(this);
    page->addWidget(frame);
    page->addStretch(1);

    // The handler runs on every change, including the one that setText makes in load, so loading a
    // different text also emits edited.
    connect(LatTextbox, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_settings.latitude = text;
        emit edited();
    });
    connect(LongTextbox, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_settings.longitude = text;
        emit edited();
    });
    connect(NorthSouthCombo, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        m_settings.northSouth = text;
        emit edited();
    });
    connect(EastWestCombo, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        m_settings.eastWest = text;
        emit edited();
    });
}

void SunrisePage::load()
{
    LatTextbox->setText(m_settings.latitude);
    // setCurrentText selects only an item whose text matches. With a stored text other than
    // "South" or "North", the current item stays and no signal fires, so the settings keep the
    // stored text.
    NorthSouthCombo->setCurrentText(m_settings.northSouth);
    LongTextbox->setText(m_settings.longitude);
    EastWestCombo->setCurrentText(m_settings.eastWest);
    TimeZoneTextBox->setText(m_settings.timeZone);
    // The box can be edited only when the zone is not taken from the system.
    TimeZoneTextBox->setEnabled(!m_settings.timeZoneFromSystem);
    DayLightNameLabel->setText(m_settings.timeZoneFromSystem ? daylightName() : QString());
}

QString SunrisePage::daylightName()
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.hasDaylightTime())
        return QStringLiteral("Not set to use Daylight Savings");
    // Daylight time is judged at Clock::now(), so the name matches the moment load runs.
    const QDateTime now = Clock::now();
    return zone.isDaylightTime(now) ? zone.displayName(QTimeZone::DaylightTime)
                                    : zone.displayName(QTimeZone::StandardTime);
}
