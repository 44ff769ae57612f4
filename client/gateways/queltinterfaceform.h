#pragma once

#include "roombookingplan.h"
#include "roombookingsettings.h"

#include <QDateTime>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTimeEdit;
class RoomBookingQuery;

// The room-booking link: lights of booked rooms go on shortly before a booking and off shortly
// after it, from the booking system's database, read once a minute on a thread of its own. The
// window shows the rooms, the chosen room's next booking with its switching times, the area
// it is mapped to and the two shifts. It runs while loaded and refuses to be closed by hand.
class QUELTInterfaceForm : public QWidget
{
    Q_OBJECT
public:
    static inline const QString CaptionText = QStringLiteral("QUELT Interface");
    static inline const QString Attempting = QStringLiteral("Attempting to connect to QUELT");
    static inline const QString ConnectFailed =
        QStringLiteral("There was a problem connecting to QUELT database - will try again in 1 minute");
    static inline const QString NeverStop =
        QStringLiteral("The Quelt Interface should never be stopped, operation cancelled");
    // A check after a long outage catches up at most this far back.
    static constexpr int CatchUpSecs = 10 * 60;

    struct Actions
    {
        std::function<void(int area, int preset)> goAreaPreset;
        std::function<void(int area, int channelByte, int level, int fade)> sendChannelAtLevel;
        // The level byte last heard for a channel (1-based), or a value above 255 when unknown.
        std::function<int(int area, int channel)> channelLevel;
        std::function<void()> beep;
        std::function<void(const QString &origin, const QString &text)> monitor;
    };

    // mainDb: the connection name of the configuration database (mapping and shifts).
    QUELTInterfaceForm(const RoomBookingSettings &settings, const QString &mainDb, Actions actions,
                       QWidget *parent = nullptr);
    ~QUELTInterfaceForm() override;

    void TurnRoomOnOff(const QString &room, bool on);
    void FlashRoom(const QString &room);

    // The program (not the user) closes the window.
    void closeByProgram();

    // Tests: run the per-minute check now.
    void checkSchedules();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void loadTimerTick();
    void roomsLoaded(const QStringList &rooms);
    void bookingsLoaded(const QList<RoomBooking> &bookings);
    void nextBookingLoaded(const QString &room, const QDateTime &date, const QDateTime &start,
                           const QDateTime &end, const QString &description);
    void queryFailed(const QString &what, const QString &why);
    void roomChosen(const QString &room);
    void pickerChanged(bool before);
    void loadShifts();
    void refreshLightingTimes();
    int minutesBefore() const;
    int minutesAfter() const;
    void connected();

    RoomBookingSettings m_settings;
    QString m_mainDb;
    Actions m_actions;
    QThread m_thread;
    RoomBookingQuery *m_query = nullptr;
    RoomBookingPlan m_plan;
    QTimer LoadTimer;
    QTimer CheckSchedulesTimer;
    QDateTime m_lastCheck;    // the moment up to which switches have been made
    QDateTime m_checkStarted; // the moment of the check in flight
    bool m_checkInFlight = false;
    bool m_outage = false;
    bool m_closingByProgram = false;
    bool m_loadingShifts = false;
    QDateTime m_nextStart;
    QDateTime m_nextEnd;

    QComboBox *CourtRoomCombo = nullptr;
    QLabel *NextStartDateLabel = nullptr;
    QLabel *NextStartTimeLabel = nullptr;
    QLabel *NextEndTimeLabel = nullptr;
    QLabel *NextLightingStartLabel = nullptr;
    QLabel *NextLightingEndLabel = nullptr;
    QLabel *RoomDescriptionLabel = nullptr;
    QLineEdit *CorvessaAreaTextBox = nullptr;
    QTimeEdit *MinutesBeforePicker = nullptr;
    QTimeEdit *MinutesAfterPicker = nullptr;
    QLabel *ConnectionErrorLabel = nullptr;
};
