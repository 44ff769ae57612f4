#include "ddeform.h"
#include "messageboxrecorder.h"
#include "spreadsheetbridge.h"

#include <QPushButton>
#include <QTest>

// A spreadsheet that never answers: the link gives up at once with the time-out.
class SilentBridge : public SpreadsheetBridge
{
public:
    void start() override { emit linkFailed(true, QStringLiteral("no answer within 20 s")); }
    void stop() override {}
    void setCell(int, int, const QString &) override {}
};

// The spreadsheet link window as the operator meets it when no spreadsheet answers.
class TestDDEform : public QObject
{
    Q_OBJECT

private slots:
    void failedLinkLeavesTheWindowClosable()
    {
        MessageBoxRecorder boxes;
        QStringList lines;
        SpreadsheetLink::Actions actions;
        actions.areaPreset = [](int) { return 0; };
        actions.monitor = [&lines](const QString &o, const QString &t) { lines << o + QLatin1Char(' ') + t; };
        DDEform form(std::make_unique<SilentBridge>(), actions);
        form.show();
        QCOMPARE(form.statusText(), DDEform::TimeoutText);
        QCOMPARE(boxes.texts(), QStringList{DDEform::TimeoutText});
        QVERIFY2(lines.join(QLatin1Char('\n')).contains(QStringLiteral("no answer within 20 s")),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        // Nothing is linked, so nothing is left to wait for: Exit closes the window.
        auto *exit = form.findChild<QPushButton *>(QStringLiteral("ExitButton"));
        QVERIFY(exit);
        QVERIFY(exit->isEnabled());
        QTest::mouseClick(exit, Qt::LeftButton);
        QVERIFY(!form.isVisible());
    }
};

QTEST_MAIN(TestDDEform)
#include "tst_ddeform.moc"
