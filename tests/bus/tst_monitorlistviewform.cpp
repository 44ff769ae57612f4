#include "clock.h"
#include "datetext.h"
#include "monitorlistviewform.h"
#include "monitorlogdatabase.h"
#include "sqlitedatabase.h"
#include "tempsite.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

// Counts the paints of a widget it filters.
class PaintCounter : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// The monitor window: the EventLog write, its failure path, freeze, close and clear.
class TestMonitorListViewForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSite> m_site;

    static int count(const QString &sql)
    {
        QSqlQuery q(MonitorLogDatabase::db());
        if (!q.exec(sql) || !q.next())
            return -1;
        return q.value(0).toInt();
    }

    static bool lineVisible(const MonitorListViewForm &form, int row)
    {
        const QRect cell = form.grid()->visualRect(form.model()->index(row, MonitorModel::NumberColumn));
        return form.grid()->viewport()->rect().intersects(cell);
    }

    static void add(MonitorListViewForm &form, const QString &comment)
    {
        form.MonitorAdditem(QStringLiteral("System"), {}, {}, {}, comment, {}, {}, {}, {});
    }

private slots:
    void initTestCase() { DateText::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void init() { m_site = std::make_unique<TempSite>(); }
    void cleanup()
    {
        Clock::clearFake();
        MonitorLogDatabase::close();
        m_site.reset();
    }

    void storesEveryTextAsItIs()
    {
        MonitorListViewForm form;
        form.writer().setNameLookup(
            {[](int area) { return QStringLiteral("Hall %1").arg(area); },
             [](int, int preset) { return QStringLiteral("Scene %1").arg(preset); },
             [](int, int channel) { return QStringLiteral("Lamp %1").arg(channel); }});
        form.setLoggingEnabled(true);
        const QString awkward = QStringLiteral("O'Brien said \"off\"'); DROP TABLE EventLog; --");
        form.MonitorAdditem(QStringLiteral("Comms"), QStringLiteral("1C 0C 00 ' \" 00"), awkward,
                            QStringLiteral("13/12/2026 14:05:09"), awkward, QStringLiteral("12"),
                            QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("50"));
        form.MonitorAdditem(QStringLiteral("Comms"), {}, {}, {}, {}, QStringLiteral("12"), {},
                            QStringLiteral("4"), QStringLiteral("37.5"));
        QVERIFY(form.writer().flush());

        QSqlQuery q(MonitorLogDatabase::db());
        QVERIFY(
            q.exec(QStringLiteral("SELECT Origin, Hexstring, Macro, TimeDateStamp, Comments, Area, Preset, "
                                  "AreaName, PresetName, Channel, ChannelName, ChannelLevel FROM EventLog "
                                  "ORDER BY ID")));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), QStringLiteral("1C 0C 00 ' \" 00"));
        QCOMPARE(q.value(2).toString(), awkward);
        QCOMPARE(q.value(3).toString(), QStringLiteral("2026-12-13T14:05:09"));
        QCOMPARE(q.value(4).toString(), awkward);
        QCOMPARE(q.value(5).toInt(), 12);
        QCOMPARE(q.value(6).toInt(), 3);
        QCOMPARE(q.value(7).toString(), QStringLiteral("Hall 12"));
        QCOMPARE(q.value(8).toString(), QStringLiteral("Scene 3"));
        QVERIFY(q.value(9).isNull()); // channel 0 is no channel
        QCOMPARE(q.value(10).toString(), QString());
        QVERIFY(q.value(11).isNull()); // and takes its level with it
        QVERIFY(q.next());
        QVERIFY(q.value(6).isNull());
        QCOMPARE(q.value(9).toInt(), 4);
        QCOMPARE(q.value(10).toString(), QStringLiteral("Lamp 4"));
        QCOMPARE(q.value(11).toDouble(), 37.5);
    }

    void databaseOpenOnlyWhileLogging()
    {
        MonitorListViewForm form;
        add(form, QStringLiteral("not stored"));
        QVERIFY(!MonitorLogDatabase::db().isOpen());
        QVERIFY(!QFileInfo::exists(MonitorLogDatabase::path()));

        form.setLoggingEnabled(true);
        QElapsedTimer batch;
        batch.start();
        add(form, QStringLiteral("one"));
        QCoreApplication::processEvents();
        add(form, QStringLiteral("two"));
        QCoreApplication::processEvents();
        QVERIFY(form.writer().isOpen());
        QVERIFY(MonitorLogDatabase::db().isOpen());
        // The lines of a batch go in one transaction, over as many turns of the event loop as come
        // meanwhile: a busy bus costs a few commits a second.
        if (batch.elapsed() < MonitorLogWriter::BatchMs)
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM EventLog")), 0);
        QTRY_COMPARE(count(QStringLiteral("SELECT COUNT(*) FROM EventLog")), 2);

        // Switching logging off stores what waits before the database closes.
        add(form, QStringLiteral("three"));
        form.setLoggingEnabled(false);
        QVERIFY(!MonitorLogDatabase::db().isOpen());
        QString error;
        QVERIFY(MonitorLogDatabase::open(&error));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM EventLog")), 3);
    }

    // A burst is stored once the turn of the event loop that brought it ends, not a quarter second
    // later, and so is its tail: the lines that follow it within the quarter second.
    void burstIsStoredAtTheEndOfItsTurn()
    {
        MonitorListViewForm form;
        form.setLoggingEnabled(true);
        QElapsedTimer batch;
        batch.start();
        for (int i = 0; i < MonitorLogWriter::BurstLines; ++i)
            add(form, QStringLiteral("burst %1").arg(i));
        QCoreApplication::processEvents();
        if (batch.elapsed() < MonitorLogWriter::BatchMs)
            QCOMPARE(form.writer().queued(), 0);
        QTRY_COMPARE(count(QStringLiteral("SELECT COUNT(*) FROM EventLog")), MonitorLogWriter::BurstLines);

        add(form, QStringLiteral("the burst's tail"));
        QCoreApplication::processEvents();
        if (batch.elapsed() < MonitorLogWriter::BatchMs)
            QCOMPARE(form.writer().queued(), 0);
        QTRY_COMPARE(count(QStringLiteral("SELECT COUNT(*) FROM EventLog")), MonitorLogWriter::BurstLines + 1);
    }

    static QStringList linesOf(const MonitorListViewForm &form, const QString &origin)
    {
        QStringList out;
        for (int r = 0; r < form.model()->rowCount(); ++r) {
            if (form.model()->text(r, MonitorModel::TypeColumn) == origin)
                out << form.model()->text(r, MonitorModel::CommandColumn);
        }
        return out;
    }

    // A write that fails (here: the table is gone, as a full disk or an I/O error would fail it)
    // keeps the lines and tries them again; it is told once, in the monitor and on standard error,
    // and so is the recovery.
    void failedWriteKeepsTheLinesAndIsTriedAgain()
    {
        MonitorListViewForm form;
        form.setLoggingEnabled(true);
        QSqlQuery(MonitorLogDatabase::db()).exec(QStringLiteral("ALTER TABLE EventLog RENAME TO Elsewhere"));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Monitor log not stored in ")));
        for (int i = 0; i < 3; ++i)
            add(form, QStringLiteral("line %1").arg(i));
        QVERIFY(!form.writer().flush());
        QVERIFY(!form.writer().flush()); // the error line itself waits too, and is not told again
        QCOMPARE(form.model()->rowCount(), 4);
        const QStringList errors = linesOf(form, QStringLiteral("ERROR ***"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(MonitorLogDatabase::path()), qPrintable(errors.first()));
        QCOMPARE(form.writer().queued(), 4);

        // Writable again: the retry stores every waiting line, and says so.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(" is stored again .*no line was lost$")));
        QSqlQuery(MonitorLogDatabase::db()).exec(QStringLiteral("ALTER TABLE Elsewhere RENAME TO EventLog"));
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("SELECT COUNT(*) FROM EventLog")), 5,
                                  MonitorLogWriter::FailedRetryMs * 3);
        QCOMPARE(linesOf(form, QStringLiteral("System")).filter(QStringLiteral(" is stored again ")).size(), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE Comments LIKE 'line %'")), 3);

        // A new failure is told again.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Monitor log not stored in ")));
        QSqlQuery(MonitorLogDatabase::db()).exec(QStringLiteral("ALTER TABLE EventLog RENAME TO Elsewhere"));
        add(form, QStringLiteral("waits"));
        QVERIFY(!form.writer().flush());
        QCOMPARE(linesOf(form, QStringLiteral("ERROR ***")).size(), 2);
        QSqlQuery(MonitorLogDatabase::db()).exec(QStringLiteral("ALTER TABLE Elsewhere RENAME TO EventLog"));
    }

    // While writing fails the queue is bounded; what it cannot hold is counted, and once writing
    // works again one line says how many lines were lost and when.
    void failedWriteCountsWhatItLost()
    {
        Clock::setFake(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        MonitorListViewForm form;
        form.writer().setMaxQueued(3);
        form.setLoggingEnabled(true);
        QSqlQuery(MonitorLogDatabase::db()).exec(QStringLiteral("ALTER TABLE EventLog RENAME TO Elsewhere"));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Monitor log not stored in ")));
        add(form, QStringLiteral("kept 1"));
        QVERIFY(!form.writer().flush()); // its error line waits with it
        add(form, QStringLiteral("kept 2"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Monitor lines are being lost from 13/12/2026 10:00:00")));
        add(form, QStringLiteral("lost 1"));
        Clock::advance(20000);
        add(form, QStringLiteral("lost 2"));
        QCOMPARE(form.writer().queued(), 3);

        QSqlQuery(MonitorLogDatabase::db()).exec(QStringLiteral("ALTER TABLE Elsewhere RENAME TO EventLog"));
        const QString expected =
            QStringLiteral("2 monitor lines were not stored in the monitor-log database %1: lost between "
                           "13/12/2026 10:00:00 and 13/12/2026 10:00:20, while it could not be written (no such "
                           "table: EventLog) and 3 lines waited")
                .arg(MonitorLogDatabase::path());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(expected)));
        form.writer().flush();
        QVERIFY(form.writer().flush());
        const QStringList errors = linesOf(form, QStringLiteral("ERROR ***"));
        QCOMPARE(errors.size(), 2);
        QVERIFY2(errors.last().startsWith(expected), qPrintable(errors.last()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM EventLog")), 4); // kept 1, error, kept 2, loss
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE Comments LIKE 'lost %'")), 0);
    }

    // Logging ends while the disk is still full: the lines that waited are lost, and the line that
    // says so gives the moments they came in, how many waited, and what happened in plain words.
    void endingWhileTheDiskIsFullCountsWhatWaited()
    {
        Clock::setFake(QDateTime(QDate(2026, 12, 14), QTime(6, 56, 24)));
        MonitorListViewForm form;
        form.setLoggingEnabled(true);
        add(form, QStringLiteral("stored"));
        QVERIFY(form.writer().flush());
        // The disk is full: the file may not grow by one page more.
        QSqlQuery full(MonitorLogDatabase::db());
        QVERIFY(full.exec(QStringLiteral("PRAGMA page_count")) && full.next());
        const int pages = full.value(0).toInt();
        full.finish();
        QVERIFY(full.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
        full.finish();

        const QString path = MonitorLogDatabase::path();
        const QString failure = QStringLiteral("Monitor log not stored in the monitor-log database %1: the disk is "
                                               "full; up to %2 lines wait and are tried again every 2 s")
                                    .arg(path)
                                    .arg(MonitorLogWriter::MaxQueued);
        QTest::ignoreMessage(QtWarningMsg, qPrintable(failure));
        const QString filler(5000, QLatin1Char('x')); // more than a page: each line needs new pages
        for (int i = 0; i < 5; ++i) {
            add(form, QStringLiteral("waits %1 %2").arg(i).arg(filler));
            if (i == 0)
                QVERIFY(!form.writer().flush()); // its error line waits with it
            if (i < 4)
                Clock::advance(2250);
        }
        QCOMPARE(form.writer().queued(), 6);
        QCOMPARE(linesOf(form, QStringLiteral("ERROR ***")), QStringList{failure});

        const QString lost =
            QStringLiteral("6 monitor lines were not stored in the monitor-log database %1: lost between "
                           "14/12/2026 06:56:24 and 14/12/2026 06:56:33, while it could not be written (the disk "
                           "is full) and 6 lines waited; logging was switched off")
                .arg(path);
        Clock::advance(5000); // the end comes later than the last line
        QTest::ignoreMessage(QtWarningMsg, qPrintable(lost));
        form.setLoggingEnabled(false);
        QCOMPARE(linesOf(form, QStringLiteral("ERROR ***")).last(), lost);
    }

    void busyDatabaseNeverStallsTheWindow()
    {
        MonitorListViewForm form;
        form.setLoggingEnabled(true);
        add(form, QStringLiteral("before"));
        QVERIFY(form.writer().flush());

        // Another program holds the log in a write transaction.
        SqliteDatabase other(MonitorLogDatabase::path(), SqliteDatabase::Mode::ReadWrite);
        QVERIFY2(other.isOpen(), qPrintable(other.errorText()));
        QSqlQuery hold(other.db());
        QVERIFY(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(
            hold.exec(QStringLiteral("INSERT INTO EventLog (Origin, Comments) VALUES ('Other', 'held')")));

        constexpr int Lines = 300;
        QElapsedTimer clock;
        qint64 slowestMs = 0;
        for (int i = 0; i < Lines; ++i) {
            clock.start();
            add(form, QStringLiteral("while held %1").arg(i));
            if (i % 50 == 0)
                QCoreApplication::processEvents(); // a turn of the loop tries the database
            slowestMs = qMax(slowestMs, clock.elapsed());
        }
        for (int retry = 0; retry < 3; ++retry) {
            clock.start();
            QVERIFY(!form.writer().flush());
            slowestMs = qMax(slowestMs, clock.elapsed());
        }
        QVERIFY2(slowestMs < 200, qPrintable(QStringLiteral("an append waited %1 ms").arg(slowestMs)));

        // One warning says so, however often the database was tried.
        QStringList warnings;
        for (int r = 0; r < form.model()->rowCount(); ++r) {
            if (form.model()->text(r, MonitorModel::TypeColumn) == QLatin1String("Warning **"))
                warnings << form.model()->text(r, MonitorModel::CommandColumn);
        }
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(MonitorLogDatabase::path()), qPrintable(warnings.first()));
        QCOMPARE(form.writer().queued(), Lines + 1);

        // Released: every waiting line lands, in order, with the warning among them.
        QVERIFY(hold.exec(QStringLiteral("COMMIT")));
        QTRY_COMPARE(count(QStringLiteral("SELECT COUNT(*) FROM EventLog")), 1 + 1 + Lines + 1);
        QCOMPARE(form.writer().queued(), 0);
        QSqlQuery q(MonitorLogDatabase::db());
        QVERIFY(q.exec(
            QStringLiteral("SELECT Comments FROM EventLog WHERE Comments LIKE 'while held%' ORDER BY ID")));
        for (int i = 0; i < Lines; ++i) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("while held %1").arg(i));
        }
    }

    void fullQueueTellsWhatItLost()
    {
        MonitorListViewForm form;
        form.setLoggingEnabled(true);
        SqliteDatabase other(MonitorLogDatabase::path(), SqliteDatabase::Mode::ReadWrite);
        QSqlQuery hold(other.db());
        QVERIFY(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(
            hold.exec(QStringLiteral("INSERT INTO EventLog (Origin, Comments) VALUES ('Other', 'held')")));

        // More lines than the queue holds: the first ones wait, the rest are counted.
        const int lines = MonitorLogWriter::MaxQueued + 25;
        add(form, QStringLiteral("first"));
        QVERIFY(!form.writer().flush()); // busy: the warning line joins the queue
        for (int i = 1; i < lines; ++i)
            add(form, QStringLiteral("line %1").arg(i));
        QCOMPARE(form.writer().queued(), MonitorLogWriter::MaxQueued);

        QVERIFY(hold.exec(QStringLiteral("COMMIT")));
        form.writer().flush();
        const QString lost = form.model()->text(form.model()->rowCount() - 1, MonitorModel::CommandColumn);
        QCOMPARE(form.model()->text(form.model()->rowCount() - 1, MonitorModel::TypeColumn),
                 QStringLiteral("ERROR ***"));
        QVERIFY2(lost.startsWith(QStringLiteral("%1 monitor lines were not stored")
                                     .arg(lines + 1 - MonitorLogWriter::MaxQueued)),
                 qPrintable(lost));
        QVERIFY(form.writer().flush());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM EventLog")), 1 + MonitorLogWriter::MaxQueued + 1);
    }

    void freezeKeepsTheViewWhereItIs()
    {
        MonitorListViewForm form;
        form.resize(900, 300);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        for (int i = 0; i < 100; ++i)
            add(form, QString::number(i));
        QTRY_VERIFY(lineVisible(form, 99)); // within a frame of the screen

        QTest::mouseClick(form.freezeCheck(), Qt::LeftButton);
        QVERIFY(form.freezeCheck()->isChecked());
        form.grid()->scrollToTop();
        for (int i = 0; i < 20; ++i)
            add(form, QString::number(i));
        QTRY_COMPARE(form.grid()->currentIndex().row(), 119);
        QCOMPARE(form.grid()->verticalScrollBar()->value(), 0);
        QVERIFY(!lineVisible(form, 119));

        // A resize brings the newest line into view, frozen or not.
        form.resize(900, 320);
        QTRY_VERIFY(lineVisible(form, 119));
    }

    // Lines that stream at the bus rate (one every 8 ms) are painted a few times a second, all the
    // lines that came meanwhile at once: every paint of the grid costs the client CPU.
    void streamingLinesArePaintedAFewTimesASecond()
    {
        MonitorListViewForm form;
        form.resize(900, 300);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        add(form, QStringLiteral("first"));
        QTRY_VERIFY(lineVisible(form, 0));

        PaintCounter paints;
        form.grid()->viewport()->installEventFilter(&paints);
        int lines = 1;
        QTimer bus;
        bus.setInterval(8);
        bus.setTimerType(Qt::PreciseTimer);
        connect(&bus, &QTimer::timeout, this, [&] { add(form, QString::number(lines++)); });
        QElapsedTimer streaming;
        streaming.start();
        bus.start();
        QTRY_VERIFY_WITH_TIMEOUT(lines >= 150, 30000);
        bus.stop();
        const qint64 ms = streaming.elapsed();
        QTRY_VERIFY(lineVisible(form, lines - 1));
        QVERIFY(paints.count > 0);
        QVERIFY2(paints.count <= ms / 250 + 2,
                 qPrintable(QStringLiteral("%1 paints in %2 ms").arg(paints.count).arg(ms)));
    }

    // Scrolled to the newest line, the grid starts with a whole row right below its header, at any
    // window height, also after a resize.
    void topRowIsWholeBelowTheHeader_data()
    {
        QTest::addColumn<int>("height");
        for (const int height : {300, 307, 311, 317})
            QTest::newRow(qPrintable(QString::number(height))) << height;
    }
    void topRowIsWholeBelowTheHeader()
    {
        QFETCH(int, height);
        MonitorListViewForm form;
        form.resize(900, height);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        for (int i = 0; i < 100; ++i)
            add(form, QString::number(i));
        const QTableView *grid = form.grid();
        const auto whole = [&] {
            const QRect newest = grid->visualRect(form.model()->index(99, MonitorModel::NumberColumn));
            return grid->viewport()->rect().contains(newest) && grid->rowViewportPosition(grid->rowAt(0)) == 0;
        };
        QTRY_VERIFY(lineVisible(form, 99));
        QVERIFY(grid->rowAt(0) > 0);
        QVERIFY(whole());
        form.resize(900, height + 9);
        QTRY_VERIFY(whole());
    }

    // What the window shows (its backing store) is what a fresh paint of its lines gives: the
    // lines painted alone after a scroll fit the rows scrolled, also across the block trim and
    // while frozen.
    void gridShowsWhatItHolds()
    {
        MonitorListViewForm form;
        form.resize(900, 300);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        int lines = 0;
        const auto batch = [&](int count) {
            for (int i = 0; i < count; ++i, ++lines)
                form.MonitorAdditem(QStringLiteral("Comms"), QStringLiteral("1C 01 32 00 00 00 FF B2"), {},
                                    {}, QStringLiteral("line %1").arg(lines), QString::number(lines % 9 + 1),
                                    QStringLiteral("1"), {}, {});
            QTRY_COMPARE(form.grid()->currentIndex().row(), form.model()->rowCount() - 1);
            QCoreApplication::processEvents(); // the paint
        };
        const auto screenMatches = [&form] {
            const QImage shown =
                form.screen()->grabWindow(form.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            return shown == form.grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        for (int round = 0; round < 8; ++round)
            batch(3 + round * 5);
        QVERIFY(screenMatches());
        batch(MonitorModel::MaxLines); // the oldest lines go in a block
        batch(7);
        batch(11);
        QVERIFY(screenMatches());
        QTest::mouseClick(form.freezeCheck(), Qt::LeftButton);
        batch(9);
        QVERIFY(screenMatches());
    }

    void closeBoxOnlyHides()
    {
        MonitorListViewForm form;
        form.show();
        add(form, QStringLiteral("kept"));
        QVERIFY(form.close() == false);
        QVERIFY(form.isHidden());
        QCOMPARE(form.model()->rowCount(), 1);

        form.show();
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("exitbutton")), Qt::LeftButton);
        QVERIFY(form.isHidden());

        form.show();
        form.unload();
        QVERIFY(form.isHidden());
    }

    void clearAndSort()
    {
        MonitorListViewForm form;
        for (const char *area : {"5", "40", "7"})
            form.MonitorAdditem(QStringLiteral("Comms"), {}, {}, {}, {}, QString::fromLatin1(area),
                                QStringLiteral("1"), {}, {});
        QHeaderView *header = form.grid()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(MonitorModel::AreaColumn) + 5, 5));
        QCOMPARE(form.model()->text(0, MonitorModel::AreaColumn), QStringLiteral("40")); // descending first
        QCOMPARE(form.grid()->currentIndex().row(), 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(MonitorModel::AreaColumn) + 5, 5));
        QCOMPARE(form.model()->text(0, MonitorModel::AreaColumn), QStringLiteral("5"));

        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("clearbutton")), Qt::LeftButton);
        QCOMPARE(form.model()->rowCount(), 0);
        add(form, QStringLiteral("after clear"));
        QCOMPARE(form.model()->text(0, MonitorModel::NumberColumn), QStringLiteral("1"));
    }

    void captionShowsTheTime()
    {
        FakeClockGuard clock(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)));
        MonitorListViewForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("System Message Monitor"));
        form.Timer1_Timer();
        QCOMPARE(form.windowTitle(), QStringLiteral("System Message Monitor  14:05:09"));
    }
};

QTEST_MAIN(TestMonitorListViewForm)
#include "tst_monitorlistviewform.moc"
