/*
 * Qt Test cases for the splash, About and help windows: both forms show the same version text, the
 * splash starts with "loading..." and its progress bar hidden, focus settles on one splash button,
 * the About credits wrap around, and the About and help windows delete themselves once closed.
 */
#include "aboutform.h"
#include "programversion.h"
#include "titleform.h"

#include "helpcontentsform.h"
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>

#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

// The splash and About windows.
class TestTitleAbout : public QObject
{
    Q_OBJECT

private slots:
    void helpClosesFromItself()
    {
        // The QPointer becomes null when the form is deleted, so the final check shows that Close
        // both closes and deletes it.
        QPointer<HelpContentsForm> help = new HelpContentsForm;
        help->show();
        QVERIFY(QTest::qWaitForWindowExposed(help));
        auto *buttons = help->findChild<QDialogButtonBox *>(QStringLiteral("HelpCloseButtons"));
        QVERIFY(buttons);
        buttons->button(QDialogButtonBox::Close)->click();
        QTRY_VERIFY(help.isNull()); // closed, and gone with it
    }

    void versionText()
    {
        const QString text = ProgramVersion::text();
        // The expected format is "v<major>.<minor>", two spaces, then "build <n>", built from the
        // three version macros.
        QVERIFY2(QRegularExpression(QStringLiteral("^v\\d+\\.\\d+  build \\d+$")).match(text).hasMatch(),
                 qPrintable(text));
        QCOMPARE(text, QStringLiteral("v%1.%2  build %3")
                           .arg(VANTOREL_VERSION_MAJOR)
                           .arg(VANTOREL_VERSION_MINOR)
                           .arg(VANTOREL_VERSION_BUILD));
        TitleForm splash;
        AboutForm about;
        QCOMPARE(splash.versionText(), text);
        QCOMPARE(about.versionText(), text);
        QCOMPARE(splash.progressText(), QStringLiteral("loading..."));
        QVERIFY(splash.LoadMonitorLogProgressBar->isHidden());
    }

    void splashKeepsKeysAway()
    {
        TitleForm splash;
        splash.show();
        splash.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&splash));
        // Polled, since focus settles only after activation; it must end on the Command3 button.
        QTRY_COMPARE(QApplication::focusWidget(), splash.findChild<QPushButton *>(QStringLiteral("Command3")));
    }

    void creditsRunAgainFromBelow()
    {
        AboutForm about;
        QVERIFY(about.isScrolling());
        const int height = about.creditsHeight();
        QVERIFY(height > 0);

        about.setCreditsTop(100);
        about.Timer1_Timer();
        // Each tick moves the credits up by 5: a top of 100 becomes 95.
        QCOMPARE(about.creditsTop(), 95);

        // Exactly gone is not yet gone; the next tick starts again below the visible area.
        about.setCreditsTop(-height + 5);
        // With height h, a top of -h+5 becomes -h after one tick, which is still kept in place;
        // the following tick jumps to RestartTop.
        about.Timer1_Timer();
        QCOMPARE(about.creditsTop(), -height);
        about.Timer1_Timer();
        QCOMPARE(about.creditsTop(), AboutForm::RestartTop);
    }

    void closingStopsTheCredits()
    {
        auto *about = new AboutForm;
        QPointer<AboutForm> guard(about);
        about->show();
        about->reject();
        // After reject the credits either have stopped scrolling or the form has already been
        // deleted.
        QVERIFY(!about->isScrolling() || guard.isNull());
        QTRY_VERIFY(guard.isNull()); // it goes when closed
    }
};

QTEST_MAIN(TestTitleAbout)
#include "tst_titleabout.moc"
