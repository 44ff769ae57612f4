/*
 * Tests room-booking switching at three levels. RoomBookingPlan turns bookings into on, flash and
 * off switches over a simulated day. RoomBookingSettings checks the settings file's permissions
 * and builds the ODBC connection string. QUELTInterfaceForm reads bookings over ODBC and recalls
 * area presets. runDay drives the plan minute by minute, always passing the previous check time as
 * since. makeBookingDatabase builds an SQLite file and points the settings at it through SQLite's
 * ODBC driver; the form tests open the site's configuration database around each run and steer
 * time through a fake Clock that cleanup clears.
 */
#include "clock.h"
#include "configdatabase.h"
#include "configsite.h"
#include "messageboxrecorder.h"
#include "queltinterfaceform.h"
#include "roombookingplan.h"
#include "roombookingsettings.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using Switches = QStringList; // "on Room 1 08:50", "flash ...", "off ..."

namespace {
// The month and year are fixed; the tests use day 14 for bookings and day 15 for the small hours
// after it.
QDateTime at(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}

// Gives the word used in the expected Switches strings; the empty string is returned only for a
// value outside the three actions.
const char *actionName(RoomBookingPlan::Action a)
{
    switch (a) {
    case RoomBookingPlan::Action::SwitchOn:
        return "on";
    case RoomBookingPlan::Action::Flash:
        return "flash";
    case RoomBookingPlan::Action::SwitchOff:
        return "off";
    }
    return "";
}

// Runs the plan once a minute over a whole day (and the next morning) and says what switched when.
Switches runDay(const QList<RoomBooking> &bookings, int before, int after)
{
    RoomBookingPlan plan;
    Switches out;
    // The run starts at midnight of day 14 and ends at 06:00 on day 15, so a switch due late on
    // day 14 for a booking dated day 15, or after midnight for a day-14 booking, still falls
    // inside it.
    QDateTime since = at(14, 0, 0);
    for (QDateTime now = since.addSecs(60); now <= at(15, 6, 0); now = now.addSecs(60)) {
        // The time printed is the decision's own time, not the check time, so a late check still
        // shows when the switch was due.
        for (const auto &d : plan.take(bookings, before, after, since, now))
            out.append(QStringLiteral("%1 %2 %3")
                           .arg(QLatin1String(actionName(d.action)), d.room,
                                d.at.toString(QStringLiteral("dd HH:mm"))));
        // Now and then a late check, and a check repeated within the same minute.
        since = now;
        // At 10:30:00, since becomes 10:30:00 and the next check is 10:30:30, a second check
        // within the same minute. Later checks fall on :30 seconds until the next :30 minute moves
        // them back to whole minutes.
        if (now.time().minute() == 30)
            now = now.addSecs(-30);
    }
    return out;
}

// The booking server of the ODBC tests: an SQLite file made by these statements, reached
// through SQLite's ODBC driver. Fills *settings; returns the first error.
QString makeBookingDatabase(const QString &path, const QStringList &statements, RoomBookingSettings *settings)
{
    // error holds the first failure only: once it is set, the remaining statements are skipped,
    // and that includes all of them when the file fails to open.
    QString error;
    {
        // The handle lives in its own block so that it is destroyed before removeDatabase; Qt
        // warns when a connection is removed while still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        if (!db.open())
            error = db.lastError().text();
        QSqlQuery q(db);
        for (const QString &statement : statements) {
            if (error.isEmpty() && !q.exec(statement))
                error = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    // The connection string is set even after an error; callers check the returned text first.
    settings->connectionString = QStringLiteral("DRIVER={SQLite3};DATABASE=%1;").arg(path);
    return error;
}
} // namespace

class TestRoomBooking : public QObject
{
    Q_OBJECT

private slots:
    // The fake time must not carry over into the next test.
    void cleanup() { Clock::clearFake(); }

    // Rows give the booking date, the start and end (clock times or full date-times) and the
    // minutes before; minutes after is always 10. For "ordinary", 09:00 less 10 gives on at 08:50
    // and 10:30 plus 10 gives off at 10:40; the flash comes 5 minutes before off, at 10:35.
    void plan_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("on");
        QTest::addColumn<QString>("off");
        QTest::addColumn<int>("before");
        QTest::addColumn<Switches>("switches");
        QTest::newRow("ordinary") << "2026/12/14"
                                  << "09:00"
                                  << "10:30" << 10
                                  << Switches{"on R1 14 08:50", "flash R1 14 10:35", "off R1 14 10:40"};
        // 00:10 less 30 minutes gives on at 23:40 the day before, which runDay's window covers.
        QTest::newRow("just after midnight")
            << "2026/12/15"
            << "00:10"
            << "01:00" << 30 << Switches{"on R1 14 23:40", "flash R1 15 01:05", "off R1 15 01:10"};
        QTest::newRow("across midnight")
            << "2026/12/14"
            << "2026-12-14 23:00:00"
            << "2026-12-15 01:00:00" << 10
            << Switches{"on R1 14 22:50", "flash R1 15 01:05", "off R1 15 01:10"};
        // With plain clock times, an end earlier than the start gives no switches at all; the
        // booking is not taken to run into the next day.
        QTest::newRow("end before start") << "2026/12/14"
                                          << "23:00"
                                          << "01:00" << 10 << Switches{};
    }

    void plan()
    {
        QFETCH(QString, date);
        QFETCH(QString, on);
        QFETCH(QString, off);
        QFETCH(int, before);
        QFETCH(Switches, switches);
        const auto booking = RoomBooking::fromRow(QStringLiteral("R1"), date, on, off);
        QVERIFY(booking);
        QCOMPARE(runDay({*booking}, before, 10), switches);
    }

    // Bookings of one room that follow each other or overlap: the lights go off (and flash first)
    // only after the last of them; another room's booking holds nothing.
    void roomStaysOnWhileABookingRunsOn_data()
    {
        // Each entry is "room on off" split on single blanks, so room names here cannot contain
        // spaces.
        QTest::addColumn<QStringList>("bookings"); // "room on off"
        QTest::addColumn<Switches>("switches");
        // The second booking's own on at 20:19 still appears, but the first booking's off at 20:42
        // does not: off waits for the later end, 20:35 plus 10 gives 20:45, with the flash at
        // 20:40.
        QTest::newRow("overlapping") << QStringList{"R1 20:26 20:32", "R1 20:29 20:35"}
                                     << Switches{"on R1 14 20:16", "on R1 14 20:19", "flash R1 14 20:40",
                                                 "off R1 14 20:45"};
        QTest::newRow("back to back")
            << QStringList{"R1 20:26 20:32", "R1 20:32 20:40"}
            << Switches{"on R1 14 20:16", "on R1 14 20:22", "flash R1 14 20:45", "off R1 14 20:50"};
        // The first off at 10:10 comes before the second on at 10:50, so the room runs through two
        // full cycles.
        QTest::newRow("a gap longer than the shifts")
            << QStringList{"R1 09:00 10:00", "R1 11:00 12:00"}
            << Switches{"on R1 14 08:50", "flash R1 14 10:05", "off R1 14 10:10",
                        "on R1 14 10:50", "flash R1 14 12:05", "off R1 14 12:10"};
        QTest::newRow("another room") << QStringList{"R1 20:26 20:32", "R2 20:29 20:35"}
                                      << Switches{"on R1 14 20:16",    "on R2 14 20:19",  "flash R1 14 20:37",
                                                  "flash R2 14 20:40", "off R1 14 20:42", "off R2 14 20:45"};
    }

    void roomStaysOnWhileABookingRunsOn()
    {
        QFETCH(QStringList, bookings);
        QFETCH(Switches, switches);
        QList<RoomBooking> rows;
        for (const QString &b : bookings) {
            const QStringList f = b.split(QLatin1Char(' '));
            const auto booking =
                RoomBooking::fromRow(f.at(0), QStringLiteral("2026/12/14"), f.at(1), f.at(2));
            QVERIFY(booking);
            rows.append(*booking);
        }
        QCOMPARE(runDay(rows, 10, 10), switches);
    }

    // A file that others can read is refused, with a message naming chmod 600; the same file loads
    // once it is owner-only.
    void settingsFileMustBePrivate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("roombooking.conf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[RoomBooking]\nEnabled=true\nServer=db.example\nDatabase=BOOKINGS\nUser=bms\nPassword="
                   "\"p;w}\"\n");
        file.close();
        RoomBookingSettings s;
        QString why;
        QVERIFY(
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        QVERIFY(!RoomBookingSettings::load(path, &s, &why));
        QVERIFY2(why.contains(QStringLiteral("chmod 600")), qPrintable(why));
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY2(RoomBookingSettings::load(path, &s, &why), qPrintable(why));
        // Values are braced, so a ";" in the password cannot add an attribute.
        QCOMPARE(s.odbcConnectionString(),
                 QStringLiteral(
                     "DRIVER={FreeTDS};SERVER={db.example};DATABASE={BOOKINGS};UID={bms};PWD={p;w}}};"));
        // describe must not reveal the password.
        QVERIFY(!s.describe().contains(QStringLiteral("p;w")));
    }

    // A whole connection string reads the same with its ";" quoted or not.
    void connectionStringAsWritten_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("unquoted") << QByteArray("ConnectionString=DRIVER={SQLite3};DATABASE=/srv/bookings.db;");
        QTest::newRow("quoted") << QByteArray("ConnectionString=\"DRIVER={SQLite3};DATABASE=/srv/bookings.db;\"");
    }

    // Permissions are set to owner-only first because load refuses anything wider, as the previous
    // test shows.
    void connectionStringAsWritten()
    {
        QFETCH(QByteArray, line);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("roombooking.conf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[RoomBooking]\nEnabled=true\n" + line + "\n");
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        RoomBookingSettings s;
        QString why;
        QVERIFY2(RoomBookingSettings::load(path, &s, &why), qPrintable(why));
        QCOMPARE(s.odbcConnectionString(), QStringLiteral("DRIVER={SQLite3};DATABASE=/srv/bookings.db;"));
    }

    // The window over a real ODBC connection (SQLite's ODBC driver standing in for the
    // booking server), with the mapping in the site's configuration database.
    void bookedRoomsSwitchThroughOdbc()
    {
        // Skipped rather than failed where Qt has no ODBC driver.
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            QSKIP("Qt's ODBC driver is not installed");
        ConfigSite site;
        QVERIFY2(site.isReady(), qPrintable(site.error()));
        QString error;
        QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
        QSqlQuery map(ConfigDatabase::db());
        // The room name with quotes is written with doubled quotes in SQL; Court 2 maps to area 9
        // with no channel to flash.
        QVERIFY(map.exec(QStringLiteral("INSERT INTO QUELT_Mapping (RoomNumber, Area, ChanneltoFlash) VALUES "
                                        "('Court ''1''', 7, 2), ('Court 2', 9, NULL)")));
        // 10 minutes before the start and 5 after the end for every mapping.
        QVERIFY(map.exec(QStringLiteral("UPDATE QUELT_Timeshift SET MinutesBefore = 10, MinutesAfter = 5")));

        QTemporaryDir dir;
        RoomBookingSettings settings;
        // Two usable rooms are booked under one building abbreviation; one row names another
        // building and two rows have a null or empty room number, and the combo must end up with
        // only the two rooms.
        error = makeBookingDatabase(
            dir.filePath(QStringLiteral("bookings.db")),
            {QStringLiteral("CREATE TABLE AIRCONDITION (ROOMNUMBER TEXT, COURTS_ID INTEGER, "
                            "BUILDING_ABBREVIATION TEXT, AIR_DATE TEXT, AIR_ON TEXT, AIR_OFF TEXT, "
                            "ROOM_DESCRIPTION TEXT)"),
             QStringLiteral("INSERT INTO AIRCONDITION VALUES "
                            "('Court ''1''', 1, 'KVB', '2026/12/14', '09:00', '10:30', 'Court one'),"
                            "('Court 2', 2, 'KVB', '2026/12/14', '09:00', '09:30', 'Court two'),"
                            "('Court 2', 2, 'XYZ', '2026/12/14', '08:00', '09:30', 'elsewhere'),"
                            "(NULL, 3, 'KVB', '2026/12/14', '08:00', '09:30', 'no room'),"
                            "('', 4, 'KVB', '2026/12/14', '08:00', '09:30', 'no room')")},
            &settings);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QList<QPair<int, int>> recalls;
        QStringList lines;
        QUELTInterfaceForm::Actions actions;
        actions.goAreaPreset = [&](int a, int p) { recalls.append({a, p}); };
        actions.monitor = [&](const QString &o, const QString &t) { lines.append(o + QLatin1Char(' ') + t); };
        MessageBoxRecorder boxes;

        // The fake time is set before the form is built, so its first reading sees 08:49, one
        // minute before the first on time (09:00 less 10).
        Clock::setFake(at(14, 8, 49));
        QUELTInterfaceForm form(settings, ConfigDatabase::ConnectionName, actions);
        auto *rooms = form.findChild<QComboBox *>(QStringLiteral("CourtRoomCombo"));
        QTRY_COMPARE_WITH_TIMEOUT(rooms->count(), 2, 10000);

        // At 08:50:10 both rooms are due on, giving recalls (7, 1) and (9, 1); the results are
        // awaited with QTRY rather than read at once.
        Clock::setFake(at(14, 8, 50, 10));
        form.checkSchedules();
        QTRY_COMPARE_WITH_TIMEOUT(recalls, (QList<QPair<int, int>>{{7, 1}, {9, 1}}), 10000);
        // Court 2's booking ends at 09:30 and, with 5 minutes after, its off falls due by 09:35,
        // so the third recall is area 9, preset 4.
        Clock::setFake(at(14, 9, 35, 10));
        form.checkSchedules();
        QTRY_COMPARE_WITH_TIMEOUT(recalls.size(), 3, 10000);
        QCOMPARE(recalls.last(), (QPair<int, int>{9, 4}));

        // The room shown as chosen shows its next booking without being picked again; rows
        // without a room number are no room.
        form.show();
        QCOMPARE(rooms->currentText(), QStringLiteral("Court '1'"));
        const auto text = [&form](const char *name) {
            if (auto *label = form.findChild<QLabel *>(QLatin1String(name)))
                return label->text();
            return form.findChild<QLineEdit *>(QLatin1String(name))->text();
        };
        // 09:00 less the 10 minutes before gives 08:50.
        QTRY_COMPARE_WITH_TIMEOUT(text("NextLightingStartLabel"), QStringLiteral("08:50"), 10000);
        QCOMPARE(text("NextStartTimeLabel"), QStringLiteral("09:00"));
        QCOMPARE(text("RoomDescriptionLabel"), QStringLiteral("Court one"));
        QCOMPARE(text("CorvessaAreaTextBox"), QStringLiteral("7"));
        // A screenshot is written only when the environment variable names a directory.
        if (const QByteArray shots = qgetenv("VANTOREL_SCREENSHOT_DIR"); !shots.isEmpty())
            form.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/queltinterfaceform.png"));
        // Another room chosen from the keyboard.
        rooms->setFocus();
        // Down moves the combo to the second room, and the labels follow without a further click.
        QTest::keyClick(rooms, Qt::Key_Down);
        QTRY_COMPARE_WITH_TIMEOUT(text("NextEndTimeLabel"), QStringLiteral("09:30"), 10000);
        QCOMPARE(text("RoomDescriptionLabel"), QStringLiteral("Court two"));
        QCOMPARE(text("CorvessaAreaTextBox"), QStringLiteral("9"));

        // A user's close is refused with a message; the program's close goes through.
        form.close();
        QVERIFY(form.isVisible());
        QCOMPARE(boxes.texts(), QStringList{QUELTInterfaceForm::NeverStop});
        form.closeByProgram();
        QVERIFY(!form.isVisible());
        // A successful run writes no monitor lines.
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
        // Closed so that the next test can open and upgrade the configuration database again.
        ConfigDatabase::close();
    }

    // A booking database without the booking table: the warning names the table and the query.
    void failedQueryNamesTableAndQuery()
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            QSKIP("Qt's ODBC driver is not installed");
        ConfigSite site;
        QVERIFY2(site.isReady(), qPrintable(site.error()));
        QString error;
        QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
        QTemporaryDir dir;
        RoomBookingSettings settings;
        // The file holds only an unrelated table, so the form's booking query must fail and report
        // a single line naming both the table and the query.
        error = makeBookingDatabase(dir.filePath(QStringLiteral("bookings.db")),
                                    {QStringLiteral("CREATE TABLE OTHER (X TEXT)")}, &settings);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList lines;
        QUELTInterfaceForm::Actions actions;
        actions.monitor = [&](const QString &o, const QString &t) { lines.append(o + QLatin1Char(' ') + t); };
        QUELTInterfaceForm form(settings, ConfigDatabase::ConnectionName, actions);
        QTRY_COMPARE_WITH_TIMEOUT(lines.size(), 1, 10000);
        QVERIFY2(lines.first().contains(QStringLiteral("table AIRCONDITION")) &&
                     lines.first().contains(QStringLiteral("SELECT DISTINCT ROOMNUMBER")),
                 qPrintable(lines.first()));
        ConfigDatabase::close();
    }

    void unreachableServerIsReportedOnce()
    {
        ConfigSite site;
        QVERIFY2(site.isReady(), qPrintable(site.error()));
        QString error;
        QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
        RoomBookingSettings settings;
        // The driver name does not exist, so every connection attempt fails, and no ODBC driver
        // has to be installed for this test.
        settings.connectionString = QStringLiteral("DRIVER={No Such Driver};SERVER=127.0.0.1;");
        QStringList lines;
        QUELTInterfaceForm::Actions actions;
        actions.monitor = [&](const QString &o, const QString &t) { lines.append(o + QLatin1Char(' ') + t); };
        QUELTInterfaceForm form(settings, ConfigDatabase::ConnectionName, actions);
        auto *label = form.findChild<QLabel *>(QStringLiteral("ConnectionErrorLabel"));
        QTRY_COMPARE_WITH_TIMEOUT(label->text(), QUELTInterfaceForm::ConnectFailed, 10000);
        // Another check fails as well (its failure shows the hidden label again); still one line.
        label->hide();
        form.checkSchedules();
        QTRY_VERIFY_WITH_TIMEOUT(!label->isHidden(), 10000);
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().startsWith(QStringLiteral("Warning ** Room booking:")));
        ConfigDatabase::close();
    }
};

// A full application is needed because the form is a widget.
QTEST_MAIN(TestRoomBooking)
#include "tst_roombooking.moc"
