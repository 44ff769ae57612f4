/*
 * Tests of the warning window: each test builds a WatchDogProgram whose restart callback only
 * counts, puts a WatchDogForm on it, and drives the form either through a WatchDogClass or by
 * calling showWarning directly. The countdown timer is stopped and its tick called by hand, so
 * each step of the display is one call.
 */
#include "clock.h"
#include "watchdogclass.h"
#include "watchdogform.h"
#include "watchdogprogram.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// The warning window: its texts, the countdown it shows, the blinking picture and Cancel.
class TestWatchDogForm : public QObject
{
    Q_OBJECT

private slots:
    // Each test runs on a clock pinned to one moment, so the periods and the countdown move only
    // when the test advances it; cleanup unpins it for the next test.
    void init() { Clock::setFake(QDateTime(QDate(2026, 3, 2), QTime(9, 0))); }
    void cleanup() { Clock::clearFake(); }

    void showsTheHostAndCountsDown()
    {
        WatchDogProgram program;
        int restarts = 0;
        // The callback counts each request and reports success, so restarts staying at 0 proves no
        // restart was asked for.
        program.setRestart([&restarts](QString *) { return ++restarts > 0; });
        WatchDogForm form(&program);
        QObject::connect(&program, &WatchDogProgram::warningRequested, &form, &WatchDogForm::showWarning);
        WatchDogClass object(&program);
        object.SetHostName(QStringLiteral("Vantorel"));
        object.SetUserWarningTimeout(60);
        // The form is visible right after this call, with no period elapsed, so RebootPC leads
        // straight to warningRequested and, through the connection above, to showWarning.
        object.RebootPC(false);
        QVERIFY(form.isVisible());
        QCOMPARE(form.windowTitle(), QStringLiteral("WatchDog for Vantorel"));
        QCOMPARE(form.MsgLabel->text(), QStringLiteral("The host application Vantorel is not responding"));
        QCOMPARE(form.Label2->text(), QStringLiteral("PC will be restarted in:"));
        QCOMPARE(form.CountdownLabel->text(), QStringLiteral("60"));
        QCOMPARE(form.Label4->text(), QStringLiteral("seconds"));
        QCOMPARE(form.CancelButton->text(), QStringLiteral("Cancel !"));
        // Stopped so the label stays at exactly 60 for the screenshot and the ticks below come
        // only from the test's own calls.
        program.countdown().CountdownTimer.stop();
        saveScreenshot(form, QStringLiteral("watchdogform.png"));

        // Each tick counts down and blinks the picture.
        const bool imageShown = form.WarningImage->isVisible();
        // One tick takes 60 to 59 and flips the picture's visibility; the second flips it back.
        program.countdown().CountdownTimer_Timer();
        QCOMPARE(form.CountdownLabel->text(), QStringLiteral("59"));
        QCOMPARE(form.WarningImage->isVisible(), !imageShown);
        program.countdown().CountdownTimer_Timer();
        QCOMPARE(form.WarningImage->isVisible(), imageShown);

        // A name set later changes the program's title, not what the window already shows.
        object.SetHostName(QStringLiteral("Other"));
        QCOMPARE(program.title(), QStringLiteral("WatchDog for Other"));
        QCOMPARE(form.MsgLabel->text(), QStringLiteral("The host application Vantorel is not responding"));
        QCOMPARE(restarts, 0);
    }

    void withoutAWarningLengthItShowsZero()
    {
        WatchDogProgram program;
        WatchDogForm form(&program);
        // No warning length was set, so the countdown length is 0 and the label shows "0".
        form.showWarning();
        QCOMPARE(form.CountdownLabel->text(), QStringLiteral("0"));
    }

    void cancelEndsWithoutRestart()
    {
        WatchDogProgram program;
        int restarts = 0;
        program.setRestart([&restarts](QString *) { return ++restarts > 0; });
        QSignalSpy ended(&program, &WatchDogProgram::ended);
        WatchDogForm form(&program);
        WatchDogClass object(&program);
        object.SetUserWarningTimeout(1);
        object.RebootPC(true);
        form.showWarning();
        // Cancel ends the program with the reason "Cancel"; a further minute with no restart shows
        // the countdown no longer runs.
        QTest::mouseClick(form.CancelButton, Qt::LeftButton);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.first().at(0).toString(), QStringLiteral("Cancel"));
        Clock::advance(60000);
        QCOMPARE(restarts, 0);
    }

private:
    // VANTOREL_SCREENSHOT_DIR=folder keeps a picture of the window for a person to look at.
    static void saveScreenshot(QWidget &window, const QString &name)
    {
        const QString dir = qEnvironmentVariable("VANTOREL_SCREENSHOT_DIR");
        // Without the variable nothing is saved and the test still passes.
        if (dir.isEmpty())
            return;
        window.adjustSize();
        QVERIFY(window.grab().save(QDir(dir).filePath(name)));
    }
};

// The form is a widget, so this test needs the full application rather than the GUI-less main used
// elsewhere.
QTEST_MAIN(TestWatchDogForm)
#include "tst_watchdogform.moc"
