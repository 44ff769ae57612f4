/*
 * Runs the room-booking window and switches the lights of booked rooms. A RoomBookingQuery lives
 * on m_thread and is driven only through queued invocations; its answers come back as signals
 * handled on the window's thread. LoadTimer asks for the room list until one arrives, and
 * CheckSchedulesTimer asks for the bookings from yesterday to tomorrow. Each answer goes through
 * RoomBookingPlan, and the due actions switch rooms on, flash them or switch them off through the
 * Actions callbacks, using the mapping table in the configuration database. The two shift pickers
 * are read from and stored to the first QUELT_Timeshift row, and m_outage limits a connection
 * failure to one monitor warning until the database answers again.
 */
#include "queltinterfaceform.h"

#include "clock.h"
#include "messagebox.h"
#include "roombookingquery.h"
#include "velonpacket.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
QString hhmm(const QDateTime &t)
{
    // An invalid time gives an empty string, so the label is cleared.
    return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString();
}

QTimeEdit *minutePicker(QWidget *parent, const QString &name)
{
    // The picker shows only minutes and starts at 30, so minute() always gives a value from 0 to
    // 59.
    auto *picker = new QTimeEdit(QTime(0, 30), parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("mm"));
    return picker;
}
} // namespace

QUELTInterfaceForm::QUELTInterfaceForm(const RoomBookingSettings &settings, const QString &mainDb,
                                       Actions actions, QWidget *parent)
    : QWidget(parent, Qt::Window), m_settings(settings), m_mainDb(mainDb), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("QUELTInterfaceForm"));
    setWindowTitle(CaptionText);
    buildControls();

    // The query object has no parent so that it can be moved to the worker thread. It is deleted
    // through deleteLater when that thread finishes.
    m_query = new RoomBookingQuery(m_settings);
    m_query->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_query, &QObject::deleteLater);
    connect(m_query, &RoomBookingQuery::roomsLoaded, this, &QUELTInterfaceForm::roomsLoaded);
    connect(m_query, &RoomBookingQuery::bookingsLoaded, this, &QUELTInterfaceForm::bookingsLoaded);
    connect(m_query, &RoomBookingQuery::nextBookingLoaded, this, &QUELTInterfaceForm::nextBookingLoaded);
    connect(m_query, &RoomBookingQuery::failed, this, &QUELTInterfaceForm::queryFailed);
    // During an outage the failure text stays in place, and later attempts do not overwrite it.
    connect(m_query, &RoomBookingQuery::connecting, this, [this] {
        if (!m_outage)
            ConnectionErrorLabel->setText(Attempting);
    });
    m_thread.setObjectName(QStringLiteral("RoomBooking"));
    m_thread.start();

    // The shifts are shown before any room list arrives, and roomsLoaded loads them again.
    loadShifts();
    // The first request comes after one second, and loadTimerTick then stretches the interval to a
    // minute.
    LoadTimer.setInterval(1000);
    connect(&LoadTimer, &QTimer::timeout, this, &QUELTInterfaceForm::loadTimerTick);
    LoadTimer.start();
    // The first check comes after five seconds, and checkSchedules then stretches the interval to
    // a minute.
    CheckSchedulesTimer.setInterval(5000);
    connect(&CheckSchedulesTimer, &QTimer::timeout, this, &QUELTInterfaceForm::checkSchedules);
    CheckSchedulesTimer.start();
    // Starting one minute back lets the first check act on switch times of the last minute.
    m_lastCheck = Clock::now().addSecs(-60);
}

QUELTInterfaceForm::~QUELTInterfaceForm()
{
    LoadTimer.stop();
    CheckSchedulesTimer.stop();
    m_thread.quit();
    // A log-in hanging in the driver ends at its time-out; the thread is waited for that long.
    if (!m_thread.wait((m_settings.timeoutSeconds + 5) * 1000))
        m_thread.terminate();
}

void QUELTInterfaceForm::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    CourtRoomCombo = new QComboBox(this);
    CourtRoomCombo->setObjectName(QStringLiteral("CourtRoomCombo"));
    const auto label = [this](const QString &name, const QString &text = {}) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    NextStartDateLabel = label(QStringLiteral("NextStartDateLabel"));
    NextStartTimeLabel = label(QStringLiteral("NextStartTimeLabel"));
    NextEndTimeLabel = label(QStringLiteral("NextEndTimeLabel"));
    NextLightingStartLabel = label(QStringLiteral("NextLightingStartLabel"));
    NextLightingEndLabel = label(QStringLiteral("NextLightingEndLabel"));
    RoomDescriptionLabel =
        label(QStringLiteral("RoomDescriptionLabel"), QStringLiteral("<room description>"));
    // Plain text stops a description from the database from being read as rich text.
    RoomDescriptionLabel->setTextFormat(Qt::PlainText);
    CorvessaAreaTextBox = new QLineEdit(this);
    CorvessaAreaTextBox->setObjectName(QStringLiteral("CorvessaAreaTextBox"));
    CorvessaAreaTextBox->setReadOnly(true);
    MinutesBeforePicker = minutePicker(this, QStringLiteral("MinutesBeforePicker"));
    MinutesAfterPicker = minutePicker(this, QStringLiteral("MinutesAfterPicker"));
    ConnectionErrorLabel = label(QStringLiteral("ConnectionErrorLabel"));
    ConnectionErrorLabel->setStyleSheet(QStringLiteral("background: yellow; color: black; padding: 2px"));
    ConnectionErrorLabel->setWordWrap(true);
    // The label is shown only after a failed query and hidden again by connected().
    ConnectionErrorLabel->hide();

    form->addRow(QStringLiteral("Room"), CourtRoomCombo);
    form->addRow(QString(), RoomDescriptionLabel);
    form->addRow(QStringLiteral("Next QUELT Start Date"), NextStartDateLabel);
    form->addRow(QStringLiteral("Next QUELT Start Time"), NextStartTimeLabel);
    form->addRow(QStringLiteral("Next QUELT End Time"), NextEndTimeLabel);
    form->addRow(QStringLiteral("Lighting will Turn on at:"), NextLightingStartLabel);
    form->addRow(QStringLiteral("Lighting will Turn off at:"), NextLightingEndLabel);
    form->addRow(QStringLiteral("Controls Corvessa Area: "), CorvessaAreaTextBox);
    form->addRow(QStringLiteral("Turn Lights On this many Mins before QUELT Scheduled Start"),
                 MinutesBeforePicker);
    form->addRow(QStringLiteral("Turn Lights Off this many Mins after QUELT Scheduled Start"),
                 MinutesAfterPicker);
    layout->addLayout(form);
    layout->addWidget(ConnectionErrorLabel);

    // activated fires only on a user's choice, not on changes made by code, so roomsLoaded calls
    // roomChosen itself.
    connect(CourtRoomCombo, &QComboBox::activated, this,
            [this](int index) { roomChosen(CourtRoomCombo->itemText(index)); });
    // Both pickers also signal while loadShifts sets them; pickerChanged then skips the database
    // write.
    connect(MinutesBeforePicker, &QTimeEdit::timeChanged, this, [this] { pickerChanged(true); });
    connect(MinutesAfterPicker, &QTimeEdit::timeChanged, this, [this] { pickerChanged(false); });
}

int QUELTInterfaceForm::minutesBefore() const
{
    return MinutesBeforePicker->time().minute();
}

int QUELTInterfaceForm::minutesAfter() const
{
    return MinutesAfterPicker->time().minute();
}

void QUELTInterfaceForm::loadTimerTick()
{
    // After a failure the room list is tried again every minute.
    if (LoadTimer.interval() <= 60000)
        LoadTimer.setInterval(60000);
    // The queued call makes loadRooms run on the worker thread.
    QMetaObject::invokeMethod(m_query, &RoomBookingQuery::loadRooms, Qt::QueuedConnection);
}

void QUELTInterfaceForm::connected()
{
    ConnectionErrorLabel->hide();
    // The recovery line is written only when an outage was reported, so a normal answer logs
    // nothing.
    if (m_outage && m_actions.monitor)
        m_actions.monitor(QStringLiteral("System"),
                          QStringLiteral("The room-booking database answers again"));
    m_outage = false;
}

void QUELTInterfaceForm::roomsLoaded(const QStringList &rooms)
{
    // Once a room list has arrived it is never requested again.
    LoadTimer.stop();
    connected();
    CourtRoomCombo->clear();
    CourtRoomCombo->addItems(rooms);
    loadShifts();
    // The room the list shows as chosen shows its booking and area at once.
    if (CourtRoomCombo->currentIndex() >= 0)
        roomChosen(CourtRoomCombo->currentText());
}

void QUELTInterfaceForm::queryFailed(const QString &what, const QString &why)
{
    // A failed bookings query clears the in-flight flag, so the next minute's check sends a new
    // one.
    if (what == QLatin1String("bookings"))
        m_checkInFlight = false;
    if (what == QLatin1String("next"))
        return; // a room choice that cannot be answered changes nothing
    ConnectionErrorLabel->setText(ConnectFailed);
    ConnectionErrorLabel->show();
    if (!m_outage && m_actions.monitor)
        m_actions.monitor(QStringLiteral("Warning **"), QStringLiteral("Room booking: ") + why);
    m_outage = true;
}

void QUELTInterfaceForm::checkSchedules()
{
    // Every check after the first runs a minute later.
    CheckSchedulesTimer.setInterval(60000);
    // A check whose answer has not come yet is not doubled; its window grows instead.
    if (m_checkInFlight)
        return;
    m_checkInFlight = true;
    // The window's end is the moment of the request, not of the answer, and bookingsLoaded uses
    // it.
    m_checkStarted = Clock::now();
    const QDate today = m_checkStarted.date();
    // Yesterday's late bookings end today; tomorrow's early ones switch on tonight.
    QMetaObject::invokeMethod(m_query, "loadBookings", Qt::QueuedConnection, Q_ARG(QDate, today.addDays(-1)),
                              Q_ARG(QDate, today.addDays(1)));
}

void QUELTInterfaceForm::bookingsLoaded(const QList<RoomBooking> &bookings)
{
    m_checkInFlight = false;
    connected();
    const QDateTime until = m_checkStarted;
    // Example: with the last check at 10:00 and this one started at 10:01, the window is 10:00 to
    // 10:01. If the last successful check was at 09:30, since becomes 09:51, because CatchUpSecs
    // caps the catch-up at ten minutes back.
    const QDateTime since = std::max(m_lastCheck, until.addSecs(-CatchUpSecs));
    m_lastCheck = until;
    // take returns each action only once, in time order.
    for (const RoomBookingPlan::Due &due :
         m_plan.take(bookings, minutesBefore(), minutesAfter(), since, until)) {
        switch (due.action) {
        case RoomBookingPlan::Action::SwitchOn:
            TurnRoomOnOff(due.room, true);
            break;
        case RoomBookingPlan::Action::Flash:
            FlashRoom(due.room);
            if (m_actions.beep)
                m_actions.beep();
            break;
        case RoomBookingPlan::Action::SwitchOff:
            TurnRoomOnOff(due.room, false);
            if (m_actions.beep)
                m_actions.beep();
            break;
        }
    }
}

void QUELTInterfaceForm::TurnRoomOnOff(const QString &room, bool on)
{
    // Only the first mapping row by QUELT_ID is switched. A room with no mapping row does nothing
    // and logs nothing.
    QSqlQuery q(QSqlDatabase::database(m_mainDb));
    q.prepare(QStringLiteral("SELECT Area FROM QUELT_Mapping WHERE RoomNumber = ? ORDER BY QUELT_ID"));
    q.addBindValue(room);
    if (!q.exec()) {
        if (m_actions.monitor)
            m_actions.monitor(QStringLiteral("ERROR ***"),
                              QStringLiteral("Room booking: the room mapping cannot be read: ") +
                                  q.lastError().text());
        return;
    }
    if (q.next() && m_actions.goAreaPreset)
        m_actions.goAreaPreset(q.value(0).toInt(), on ? 1 : 4);
}

void QUELTInterfaceForm::FlashRoom(const QString &room)
{
    QSqlQuery q(QSqlDatabase::database(m_mainDb));
    q.prepare(QStringLiteral(
        "SELECT Area, ChanneltoFlash FROM QUELT_Mapping WHERE RoomNumber = ? ORDER BY QUELT_ID"));
    q.addBindValue(room);
    if (!q.exec()) {
        if (m_actions.monitor)
            m_actions.monitor(QStringLiteral("Warning **"),
                              QStringLiteral("Room booking: no warning flash: ") + q.lastError().text());
        return;
    }
    // Unlike switching, every mapping row of the room is flashed.
    while (q.next()) {
        const QString channelText = q.value(1).toString().trimmed();
        bool ok = false;
        const int channel = channelText.toInt(&ok);
        // Only channels 1 to 254 are accepted; empty or non-numeric text is skipped.
        if (!ok || channel <= 0 || channel >= 255)
            continue;
        const int area = q.value(0).toInt();
        // The flash warns the people in the room; it never lights a room whose channel is off
        // or unknown, and ends at the level the channel had.
        const int level = m_actions.channelLevel ? m_actions.channelLevel(area, channel) : 256;
        if (level < 0 || level > 255 || VelonPacket::levelPercent(level) <= 0)
            continue;
        if (!m_actions.sendChannelAtLevel)
            continue;
        // The callback takes the channel minus one, so it receives the zero-based channel. After
        // two seconds the channel is set back to the level it had.
        m_actions.sendChannelAtLevel(area, channel - 1, 180, 1);
        // The lambda copies the callback and its values, so it does not read m_actions later.
        // Using this as the context cancels the timer if the window is destroyed first.
        QTimer::singleShot(2000, this, [send = m_actions.sendChannelAtLevel, area, channel, level] {
            send(area, channel - 1, level, 1);
        });
    }
}

void QUELTInterfaceForm::roomChosen(const QString &room)
{
    // The answer arrives later through nextBookingLoaded, which checks it against the room chosen
    // at that time.
    QMetaObject::invokeMethod(m_query, "loadNextBooking", Qt::QueuedConnection, Q_ARG(QString, room),
                              Q_ARG(QDate, Clock::today()));
    QSqlQuery q(QSqlDatabase::database(m_mainDb));
    q.prepare(QStringLiteral("SELECT Area FROM QUELT_Mapping WHERE RoomNumber = ? ORDER BY QUELT_ID"));
    q.addBindValue(room);
    // Only the first mapping row is shown. "not assigned" also covers a failed query.
    if (q.exec() && q.next())
        CorvessaAreaTextBox->setText(q.value(0).toString());
    else
        CorvessaAreaTextBox->setText(QStringLiteral("not assigned"));
}

void QUELTInterfaceForm::nextBookingLoaded(const QString &room, const QDateTime &date, const QDateTime &start,
                                           const QDateTime &end, const QString &description)
{
    // An answer for a room that is no longer chosen is dropped.
    if (room != CourtRoomCombo->currentText())
        return;
    // fromRow puts time-only start and end values on the booking's date. When it cannot build a
    // booking, the raw values are shown.
    const std::optional<RoomBooking> b =
        RoomBooking::fromRow(room, QVariant(date), QVariant(start), QVariant(end));
    NextStartDateLabel->setText(date.toString(QStringLiteral("dd/MM/yy")));
    m_nextStart = b ? b->start : start;
    m_nextEnd = b ? b->end : end;
    NextStartTimeLabel->setText(hhmm(m_nextStart));
    NextEndTimeLabel->setText(hhmm(m_nextEnd));
    RoomDescriptionLabel->setText(description);
    refreshLightingTimes();
}

void QUELTInterfaceForm::refreshLightingTimes()
{
    // Example: a start at 09:00 with 30 minutes before shows 08:30. An invalid time leaves the
    // label as it was.
    if (m_nextStart.isValid())
        NextLightingStartLabel->setText(hhmm(m_nextStart.addSecs(-60 * minutesBefore())));
    if (m_nextEnd.isValid())
        NextLightingEndLabel->setText(hhmm(m_nextEnd.addSecs(60 * minutesAfter())));
}

void QUELTInterfaceForm::loadShifts()
{
    QSqlQuery q(QSqlDatabase::database(m_mainDb));
    // Only the first row by id is read. With no row, the pickers keep their start value of 30.
    if (!q.exec(QStringLiteral(
            "SELECT MinutesBefore, MinutesAfter FROM QUELT_Timeshift ORDER BY QUELT_Timeshift_ID")) ||
        !q.next())
        return;
    // The flag stops the picker signals from writing the values just read back to the table.
    m_loadingShifts = true;
    // Shifts stored outside 0..59 by another program are shown at the nearest value a picker holds.
    MinutesBeforePicker->setTime(QTime(0, qBound(0, q.value(0).toInt(), 59)));
    MinutesAfterPicker->setTime(QTime(0, qBound(0, q.value(1).toInt(), 59)));
    m_loadingShifts = false;
    refreshLightingTimes();
}

void QUELTInterfaceForm::pickerChanged(bool before)
{
    Q_UNUSED(before)
    refreshLightingTimes();
    // The shown times follow the pickers even while they are being loaded.
    if (m_loadingShifts)
        return;
    QSqlQuery q(QSqlDatabase::database(m_mainDb));
    // The update targets the row with the lowest id, the same row loadShifts reads. An empty table
    // matches no row, and nothing is stored.
    q.prepare(QStringLiteral(
        "UPDATE QUELT_Timeshift SET MinutesBefore = ?, MinutesAfter = ? WHERE QUELT_Timeshift_ID = "
        "(SELECT MIN(QUELT_Timeshift_ID) FROM QUELT_Timeshift)"));
    q.addBindValue(minutesBefore());
    q.addBindValue(minutesAfter());
    if (!q.exec() && m_actions.monitor)
        m_actions.monitor(QStringLiteral("ERROR ***"),
                          QStringLiteral("Room booking: the shifts cannot be stored: ") +
                              q.lastError().text());
}

void QUELTInterfaceForm::closeByProgram()
{
    // closeEvent accepts the close only when this flag is set or the application is shutting down.
    m_closingByProgram = true;
    close();
}

void QUELTInterfaceForm::closeEvent(QCloseEvent *event)
{
    // Only the program closes it (its own shutdown, or the session ending through it).
    if (!m_closingByProgram && !QCoreApplication::closingDown()) {
        // The event is ignored before the box appears, so the window stays open whatever the
        // answer.
        event->ignore();
        MessageBox::information(NeverStop, this);
        return;
    }
    event->accept();
}
