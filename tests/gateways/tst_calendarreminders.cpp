/*
 * Tests the path from calendar reminders to macro runs: OutlookClass::macroOf takes the macro name
 * from an event subject, CalendarReminders::dueIn lists the reminders due in a time window from
 * iCalendar text, and OutlookClass reads the .ics files in the folders given to
 * Register_Event_Handler, then passes the macro of each matching due reminder to the callback from
 * setRunMacro and reports it through monitorLine. Time comes from Clock, which each test fakes and
 * cleanup clears. The file path given to OutlookClass's constructor is shared by two instances in
 * a row, and the second runs no reminder that the first already ran.
 */
#include "calendarreminders.h"
#include "clock.h"
#include "outlookclass.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {
// Three events of 14 December 2026 (London, winter: UTC): a matching one at 09:00 with a
// reminder 15 minutes before, one for somebody else's meeting, and a daily one at 18:00 whose
// reminder is 10 minutes before.
const char *Calendar = "BEGIN:VCALENDAR\r\n"
                       "VERSION:2.0\r\n"
                       "PRODID:-//test//EN\r\n"
                       "BEGIN:VEVENT\r\n"
                       "UID:lights-1\r\n"
                       "DTSTART:20261214T090000Z\r\n"
                       "DTEND:20261214T100000Z\r\n"
                       "SUMMARY:VANTOREL Night Mode\r\n"
                       "BEGIN:VALARM\r\n"
                       "ACTION:DISPLAY\r\n"
                       "DESCRIPTION:Reminder\r\n"
                       "TRIGGER:-PT15M\r\n"
                       "END:VALARM\r\n"
                       "END:VEVENT\r\n"
                       "BEGIN:VEVENT\r\n"
                       "UID:meeting-2\r\n"
                       "DTSTART:20261214T091000Z\r\n"
                       "SUMMARY:Budget meeting\r\n"
                       "BEGIN:VALARM\r\n"
                       "ACTION:DISPLAY\r\n"
                       "DESCRIPTION:Reminder\r\n"
                       "TRIGGER:-PT15M\r\n"
                       "END:VALARM\r\n"
                       "END:VEVENT\r\n"
                       "BEGIN:VEVENT\r\n"
                       "UID:daily-3\r\n"
                       "DTSTART:20261214T180000Z\r\n"
                       "RRULE:FREQ=DAILY\r\n"
                       "SUMMARY:vantorel evening\r\n"
                       "BEGIN:VALARM\r\n"
                       "ACTION:AUDIO\r\n"
                       "TRIGGER;RELATED=START:-PT10M\r\n"
                       "END:VALARM\r\n"
                       "END:VEVENT\r\n"
                       "END:VCALENDAR\r\n";

// The QDateTime is built without a zone, so it is in local time; the expected values below are in
// UTC, so they line up with these only where local time equals UTC, as in London in winter.
QDateTime at(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute));
}
} // namespace

class TestCalendarReminders : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function, so a faked time never carries into the next one.
    void cleanup() { Clock::clearFake(); }

    void subjects_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<QString>("macro");
        // A match needs the subject to begin with the word, in any case; the macro is what follows
        // it, without the blank, e.g. "VANTOREL Night Mode" gives "Night Mode". A shorter prefix
        // or the word later in the text gives no match.
        QTest::newRow("word and name") << "VANTOREL Night Mode" << true << "Night Mode";
        QTest::newRow("any case") << "vantorel night mode" << true << "night mode";
        QTest::newRow("no blank") << "VANTORELNight" << true << "Night";
        QTest::newRow("word alone") << "VANTOREL" << true << "";
        QTest::newRow("short") << "VANTO" << false << "";
        QTest::newRow("other text") << "Lunch with VANTOREL" << false << "";
    }

    void subjects()
    {
        QFETCH(QString, subject);
        QFETCH(bool, matches);
        QFETCH(QString, macro);
        // An empty optional means no match, so the value is read only in rows that expect one.
        const std::optional<QString> got = OutlookClass::macroOf(subject);
        QCOMPARE(got.has_value(), matches);
        if (matches)
            QCOMPARE(*got, macro);
    }

    void dueRemindersIncludeRecurrences()
    {
        const QByteArray text(Calendar);
        // 08:45 and 08:55 fall in 08:40..09:00: the matching one and the meeting.
        auto due = CalendarReminders::dueIn(text, at(14, 8, 40), at(14, 9, 0));
        // The meeting starts at 09:10 with a 15-minute reminder, so it is due at 08:55; the 08:45
        // reminder comes first in the list.
        QCOMPARE(due.size(), 2);
        QCOMPARE(due.at(0).subject, QStringLiteral("VANTOREL Night Mode"));
        // QDateTime equality compares instants, so the UTC value matches whatever zone the result
        // carries.
        QCOMPARE(due.at(0).due, QDateTime(QDate(2026, 12, 14), QTime(8, 45), QTimeZone::utc()));
        // The daily event's reminder comes every day at 17:50, also days after its first date.
        due = CalendarReminders::dueIn(text, at(16, 17, 0), at(16, 18, 0));
        QCOMPARE(due.size(), 1);
        QCOMPARE(due.at(0).subject, QStringLiteral("vantorel evening"));
        QCOMPARE(due.at(0).due.toUTC().time(), QTime(17, 50));
        // The window opens at 17:51, just after the 17:50 reminder, so nothing is due.
        QVERIFY(CalendarReminders::dueIn(text, at(16, 17, 51), at(16, 19, 0)).isEmpty());
        QString why;
        // Text that is not a calendar gives an empty list; a reason can be written to why, but
        // only the empty result is checked.
        QVERIFY(CalendarReminders::dueIn("not a calendar", at(16, 0, 0), at(17, 0, 0), &why).isEmpty());
    }

    void matchingRemindersRunTheirMacroOnceAcrossRestarts()
    {
        QTemporaryDir dir;
        const QString ics = dir.filePath(QStringLiteral("staff.ics"));
        QFile file(ics);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Calendar);
        file.close();
        const QString fired = dir.filePath(QStringLiteral("fired.txt"));

        QStringList macros;
        QStringList lines;
        // Both instances share this setup, and the captured lists outlive them, so counts build up
        // across the restart.
        const auto start = [&](OutlookClass &hook) {
            hook.setRunMacro([&](const QString &name) { macros.append(name); });
            connect(&hook, &OutlookClass::monitorLine, this,
                    [&](const QString &origin, const QString &macro, const QString &comment) {
                        lines.append(origin + QLatin1Char('|') + macro + QLatin1Char('|') + comment);
                    });
            hook.Register_Event_Handler({dir.path()});
        };

        // 08:30 is before every reminder, so the start runs nothing.
        Clock::setFake(at(14, 8, 30));
        {
            OutlookClass hook(fired);
            start(hook);
            // The calendar is parsed on another thread: the start does not wait for it.
            QVERIFY(hook.isReading());
            QVERIFY(macros.isEmpty());
            // At 08:46 the 08:45 reminder is due; QTRY waits for the parse on the other thread.
            Clock::setFake(at(14, 8, 46));
            hook.check();
            QTRY_COMPARE(macros, QStringList{QStringLiteral("Night Mode")});
            QCOMPARE(lines, QStringList{QStringLiteral("Outlook|Night Mode|Outlook Scheduled Event")});
            // The meeting's reminder (08:55) does nothing.
            Clock::setFake(at(14, 8, 58));
            // "Budget meeting" does not begin with the word, so its 08:55 reminder runs no macro.
            hook.check();
            QCOMPARE(macros.size(), 1);
        }
        // A restart right after: the catch-up window covers 08:45 again, but it fired already.
        {
            // 08:48 is three minutes after 08:45; the file written by the first instance keeps the
            // macro from running twice.
            Clock::setFake(at(14, 8, 48));
            OutlookClass hook(fired);
            start(hook);
            // Waiting for the parse to end first makes the unchanged count mean that nothing ran,
            // not that the parse is still going on.
            QTRY_VERIFY(!hook.isReading());
            QCOMPARE(macros.size(), 1);
            // 17:55 is past the daily 17:50 reminder; "vantorel evening" gives the macro
            // "evening".
            Clock::setFake(at(14, 17, 55));
            hook.check();
            QCOMPARE(macros, (QStringList{QStringLiteral("Night Mode"), QStringLiteral("evening")}));
        }
    }

    // A calendar that does not parse is reported once for each version of the file, not at
    // every check; the good calendar beside it goes on working.
    void brokenCalendarIsWarnedOncePerChange()
    {
        QTemporaryDir dir;
        const auto write = [&dir](const QString &name, const QByteArray &text) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        write(QStringLiteral("broken.ics"), "not a calendar\r\n");
        write(QStringLiteral("staff.ics"), Calendar);
        QStringList warnings;
        QStringList macros;
        Clock::setFake(at(14, 8, 30));
        // Given an empty path for the fired reminders.
        OutlookClass hook({});
        hook.setRunMacro([&](const QString &name) { macros.append(name); });
        connect(&hook, &OutlookClass::monitorLine, this,
                [&](const QString &origin, const QString &, const QString &comment) {
                    // Only warnings are collected; the macro and other lines are ignored.
                    if (origin == QLatin1String("Warning **"))
                        warnings.append(comment);
                });
        hook.Register_Event_Handler({dir.path()});
        QTRY_COMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(QStringLiteral("broken.ics")), qPrintable(warnings.first()));
        // Checks every minute from 08:31 to 08:50, across the 08:45 reminder; none of these checks
        // may warn again.
        for (int minute = 31; minute <= 50; ++minute) {
            Clock::setFake(at(14, 8, minute));
            hook.check();
        }
        QTRY_COMPARE(macros, QStringList{QStringLiteral("Night Mode")});
        // Unchanged files are not parsed again.
        QVERIFY(!hook.isReading());
        QCOMPARE(warnings.size(), 1);

        // New content for the broken file, so the next check parses it again and warns again.
        write(QStringLiteral("broken.ics"), "still not a calendar\r\n");
        Clock::setFake(at(14, 8, 51));
        hook.check();
        QTRY_COMPARE(warnings.size(), 2);
        QVERIFY(!hook.isReading());
        // A further check with no change adds no warning.
        hook.check();
        QCOMPARE(warnings.size(), 2);
    }
};

// Needs no widgets, only an event loop for the QTRY waits and the signals from the parsing thread.
QTEST_GUILESS_MAIN(TestCalendarReminders)
#include "tst_calendarreminders.moc"
