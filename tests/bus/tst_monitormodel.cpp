/*
 * Tests MonitorModel and MonitorLine through QtTest's data-driven pairs: each *_data slot fills a
 * table of rows, and the slot of the same name fetches each row in turn. The slots build
 * MonitorLine values positionally, with the origin text first, and some call normalise. Each slot
 * then appends its lines to a fresh MonitorModel and checks cell texts, row counts, colours or
 * sort order. Nothing passes between slots except the locale that initTestCase sets once.
 */
#include "datetext.h"
#include "monitormodel.h"

#include <QTest>

// The monitor's lines: what is blanked, how lines are numbered and capped, their colours and
// their order after a sort.
class TestMonitorModel : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every other slot, so the stamp rows can expect day-first "13/12/2026"
    // texts, which depend on this UK locale.
    void initTestCase() { DateText::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void normalise_data()
    {
        QTest::addColumn<QStringList>("given"); // area, preset, channel, level
        QTest::addColumn<QStringList>("shown");
        const auto row = [](const char *name, QStringList given, QStringList shown) {
            QTest::newRow(name) << given << shown;
        };
        // Preset 0 blanks the area and the preset, and channel 0 blanks the channel and its level,
        // so all four cells end empty.
        row("preset and channel 0 blank everything", {"12", "0", "0", "50"}, {"", "", "", ""});
        row("preset 96 keeps its area", {"12", "96", "", ""}, {"12", "96", "", ""});
        // 96 is the highest preset kept; 97 and above clear the preset and take the area with it.
        row("preset 97 is blanked, area goes with it", {"12", "97", "", ""}, {"", "", "", ""});
        row("channel 255 keeps its level", {"3", "", "255", "40"}, {"3", "", "255", "40"});
        row("channel 256 blanks channel and level", {"3", "4", "256", "40"}, {"3", "4", "", ""});
        row("no channel drops the level", {"3", "4", "", "40"}, {"3", "4", "", ""});
        // Only the number is read; the shown text keeps its leading blanks unchanged.
        row("leading blanks read as the number", {"7", "  5", " 10", "99"}, {"7", "  5", " 10", "99"});
        row("text after the digits is ignored", {"7", "5x", "", ""}, {"7", "5x", "", ""});
        // "abc" reads as preset 0, so it blanks the same way as the first row.
        row("text without a number reads 0", {"7", "abc", "", ""}, {"", "", "", ""});
    }

    void normalise()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, shown);
        // Fields six to nine of the aggregate are area, preset, channel and level, in the order of
        // the data columns.
        MonitorLine line{QStringLiteral("Comms"), {}, {}, {}, {}, given[0], given[1], given[2], given[3], {}};
        line.normalise();
        QCOMPARE((QStringList{line.area, line.preset, line.channel, line.channelLevel}), shown);
    }

    void stampIsRewritten_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        // A stamp already in the regional form is parsed and shown unchanged.
        QTest::newRow("regional date and time") << "13/12/2026 14:05:09"
                                                << "13/12/2026 14:05:09";
        // The stored ISO form is rewritten into the regional day/month/year form.
        QTest::newRow("stored ISO") << "2026-12-13T14:05:09"
                                    << "13/12/2026 14:05:09";
        // A date with no time is read as midnight.
        QTest::newRow("date alone") << "13/12/2026"
                                    << "13/12/2026 00:00:00";
        // Text that does not parse as a date is shown as given, and the empty stamp stays empty.
        QTest::newRow("no date stays") << "yesterday"
                                       << "yesterday";
        QTest::newRow("empty stays empty") << ""
                                           << "";
    }

    void stampIsRewritten()
    {
        QFETCH(QString, given);
        QFETCH(QString, shown);
        MonitorLine line{QStringLiteral("System"), {}, {}, given, {}, {}, {}, {}, {}, {}};
        line.normalise();
        MonitorModel model;
        model.append(line);
        QCOMPARE(model.text(0, MonitorModel::DateTimeColumn), shown);
        // The log form is ISO when the stamp parsed into a valid moment, and otherwise the raw
        // given text.
        QCOMPARE(line.stampForLog(), line.moment.isValid() ? DateText::iso(line.moment) : given);
    }

    void capDropsTheOldestInBlocksAndCountsOn()
    {
        MonitorModel model;
        const auto append = [&model](int i) {
            return model.append(
                MonitorLine{QStringLiteral("Comms"), QString::number(i), {}, {}, {}, {}, {}, {}, {}, {}});
        };
        // 9,999 lines at most; when full, the oldest 500 go at once (numbers as the README gives).
        for (int i = 1; i <= 9999; ++i)
            append(i);
        QCOMPARE(model.rowCount(), 9999);
        QCOMPARE(model.text(0, MonitorModel::NumberColumn), QStringLiteral("1"));

        // The next line makes room by dropping the oldest block at once.
        int row = append(10000);
        // The 10,000th append first drops the oldest 500 of 9,999, leaving 9,499, then adds the
        // new line: 9,500 rows, and the new line sits at index 9,499.
        QCOMPARE(model.rowCount(), 9500);
        QCOMPARE(row, 9499);
        // Numbers are not reused after a drop: the first row left is the 501st line ever appended.
        QCOMPARE(model.text(0, MonitorModel::NumberColumn), QStringLiteral("501"));
        QCOMPARE(model.text(row, MonitorModel::NumberColumn), QStringLiteral("10000"));

        // Never more than 9,999, however many come.
        for (int i = 10001; i <= 29997; ++i) {
            // append returns the row index of the line just added, so the last row's number can be
            // checked afterwards.
            row = append(i);
            QVERIFY(model.rowCount() <= 9999);
        }
        QCOMPARE(model.text(row, MonitorModel::NumberColumn), QStringLiteral("29997"));
        // The number column keeps counting every line appended, so it matches the value passed
        // through field two.
        QCOMPARE(model.text(row, MonitorModel::RS232Column), QStringLiteral("29997"));
    }

    void clearStartsNumberingAgain()
    {
        MonitorModel model;
        model.append({});
        model.append({});
        // clear removes the rows and resets the running number, so the next line is numbered 1
        // again.
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        model.append({});
        QCOMPARE(model.text(0, MonitorModel::NumberColumn), QStringLiteral("1"));
        // Header texts come from the column and are unaffected by clear.
        QCOMPARE(model.headerData(MonitorModel::CommandColumn, Qt::Horizontal).toString(),
                 QStringLiteral("Command"));
    }

    void colours_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QColor>("background");
        // Rows with an invalid colour expect no ForegroundRole data at all, rather than a brush.
        QTest::addColumn<QColor>("text"); // invalid: the grid's default
        const QColor white(QRgb(0xFFFFFF));
        const QColor black(0, 0, 0);
        QTest::newRow("System") << "System" << QColor(QRgb(0x0000FF)) << white;
        // Origins match on their whole text, markers included, so "ERROR ***" and "Warning **"
        // must be given exactly.
        QTest::newRow("ERROR") << "ERROR ***" << QColor(QRgb(0xFF0000)) << white;
        QTest::newRow("Warning") << "Warning **" << QColor(QRgb(0xFFFF00)) << QColor();
        QTest::newRow("Scheduler") << "Scheduler" << QColor(QRgb(0x00FF00)) << QColor();
        QTest::newRow("WatchDog") << "WatchDog" << QColor(QRgb(0xFF00FF)) << QColor();
        QTest::newRow("HeartBeat") << "HeartBeat" << QColor(QRgb(0xFF00FF)) << QColor();
        QTest::newRow("Outlook") << "Outlook" << QColor(QRgb(0x00FFFF)) << QColor();
        QTest::newRow("Direct Control") << "Direct Control" << QColor(QRgb(0x010000)) << white;
        QTest::newRow("Event") << "Event" << QColor(QRgb(0x00FFFF)) << black;
        QTest::newRow("Planview") << "Planview" << QColor(QRgb(0xC0C000)) << QColor();
        QTest::newRow("Start") << "Start" << QColor(QRgb(0x008000)) << white;
        QTest::newRow("Shutdown") << "Shutdown" << QColor(QRgb(0x800000)) << white;
        QTest::newRow("ButtonPress") << "ButtonPress" << QColor(QRgb(0xC0C0FF)) << white;
        QTest::newRow("ButtonHold") << "ButtonHold" << QColor(QRgb(0xC0C0FF)) << QColor(QRgb(0xFF0000));
        QTest::newRow("ButtonRelease") << "ButtonRelease" << QColor(QRgb(0x8080FF)) << white;
        QTest::newRow("LED Update") << "LED Update" << QColor(QRgb(0xC0FFC0)) << black;
        QTest::newRow("decoded packet") << "Comms" << QColor(QRgb(0xFFFFC0)) << black;
        // Matching is case-sensitive: "system" falls through to the default pale yellow with black
        // text, the same as a decoded packet or an empty origin.
        QTest::newRow("lower-case system is no System") << "system" << QColor(QRgb(0xFFFFC0)) << black;
        QTest::newRow("empty origin") << "" << QColor(QRgb(0xFFFFC0)) << black;
    }

    void colours()
    {
        QFETCH(QString, origin);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        MonitorModel model;
        model.append(MonitorLine{origin, {}, {}, {}, {}, {}, {}, {}, {}, {}});
        const QModelIndex cell = model.index(0, MonitorModel::CommandColumn);
        QCOMPARE(model.data(cell, Qt::BackgroundRole).value<QBrush>().color(), background);
        const QVariant foreground = model.data(cell, Qt::ForegroundRole);
        // The model returns an invalid QVariant exactly where the table gives no text colour.
        QCOMPARE(foreground.isValid(), text.isValid());
        if (text.isValid())
            QCOMPARE(foreground.value<QBrush>().color(), text);
    }

    void rowBackgroundOverridesOrigin()
    {
        MonitorModel model;
        const int row =
            model.append(MonitorLine{QStringLiteral("System"), {}, {}, {}, {}, {}, {}, {}, {}, {}});
        // A row background set by hand replaces the origin's background, while the origin's white
        // text colour stays.
        model.setRowBackground(row, QColor(255, 255, 0));
        QCOMPARE(model.colours(row).background, QColor(255, 255, 0));
        QCOMPARE(model.colours(row).text, QColor(QRgb(0xFFFFFF)));
    }

    void sortComparesNumbersAsNumbers()
    {
        MonitorModel model;
        for (const char *area : {"9", "100", "", "20", "abc"})
            model.append(MonitorLine{QStringLiteral("Comms"),
                                     {},
                                     {},
                                     {},
                                     {},
                                     QString::fromLatin1(area),
                                     QStringLiteral("1"),
                                     {},
                                     {},
                                     {}});
        // Numbers compare by value, so "100" sorts above "20" and "9" in descending order. The
        // blank and "abc" cells compare as text against numbers, so their places are left
        // unchecked.
        model.sort(MonitorModel::AreaColumn, Qt::DescendingOrder);
        QStringList areas;
        for (int r = 0; r < model.rowCount(); ++r)
            areas << model.text(r, MonitorModel::AreaColumn);
        // Numbers among themselves by value; a text cell against a number compares as text.
        QVERIFY(areas.indexOf(QStringLiteral("100")) < areas.indexOf(QStringLiteral("20")));
        QVERIFY(areas.indexOf(QStringLiteral("20")) < areas.indexOf(QStringLiteral("9")));

        // Sorting by the number column restores the append order, 1 at the top and 5 at the
        // bottom.
        model.sort(MonitorModel::NumberColumn, Qt::AscendingOrder);
        QCOMPARE(model.text(0, MonitorModel::NumberColumn), QStringLiteral("1"));
        QCOMPARE(model.text(4, MonitorModel::NumberColumn), QStringLiteral("5"));
    }
};

QTEST_GUILESS_MAIN(TestMonitorModel)
#include "tst_monitormodel.moc"
