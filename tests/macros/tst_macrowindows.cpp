/*
 * Exercises the running-macros window and the main button panel against a RuntimeFixture's
 * runtime. Long-running macros are started through startLongMacros, so slots stay occupied while
 * the widgets are inspected. QTest clicks go onto the real widgets. Results are checked in widget
 * text, visibility and geometry, in the runtime's slots, and in the packets the fixture collects.
 * QTEST_MAIN is used because these tests create widgets, which need a QApplication.
 */
#include "macroclass.h"
#include "mainbuttonpanel.h"
#include "runtimefixture.h"
#include "threadsform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

// The running-macros window and the main buttons, offscreen, on a runtime with the real taskloom.
class TestMacroWindows : public QObject
{
    Q_OBJECT

private slots:
    void threadsFormShowsTheSlots();
    void threadsFormCancelsOneOrAll();
    void closeBoxOnlyHides();
    void buttonClickRunsItsMacroOnTheBus();
    void buttonLayoutAndRules();
};

void TestMacroWindows::threadsFormShowsTheSlots()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    // Slots fill in order of start, so Lobby is row 1 and Hall is row 2.
    QVERIFY(f.startLongMacros({QStringLiteral("Lobby"), QStringLiteral("Hall")}));

    ThreadsForm form(f.runtime());
    QCOMPARE(form.windowTitle(), QStringLiteral("Macros Running"));
    QCOMPARE(form.ThreadLabel(1)->text(), QStringLiteral("Lobby"));
    QCOMPARE(form.ThreadLabel(2)->text(), QStringLiteral("Hall"));
    QCOMPARE(form.ThreadLabel(3)->text(), QString());
    // Rows numbered 1 to 30 from the top, each at 240 twips per row.
    QStringList numbers;
    int lastTop = 0;
    // Row-number labels are the ones without an object name. Requiring each to lie lower than the
    // last also proves they come back from top to bottom.
    for (QLabel *label : form.findChildren<QLabel *>()) {
        if (label->objectName().isEmpty()) {
            QVERIFY(label->y() > lastTop);
            lastTop = label->y();
            numbers << label->text();
        }
    }
    QCOMPARE(numbers.size(), 30);
    QCOMPARE(numbers.first(), QStringLiteral("1"));
    QCOMPARE(numbers.last(), QStringLiteral("30"));
    // At 15 twips per pixel, a 240-twip row is 16 pixels, so row 2 starts at 32.
    QCOMPARE(form.ThreadLabel(2)->y(), 32);

    // Started while the window is hidden: it shows when the window is.
    QVERIFY(f.startLongMacros({QStringLiteral("Stairs")}));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.ThreadLabel(3)->text(), QStringLiteral("Stairs"));
}

void TestMacroWindows::threadsFormCancelsOneOrAll()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.startLongMacros({QStringLiteral("Lobby"), QStringLiteral("Hall"), QStringLiteral("All")}));
    ThreadsForm form(f.runtime());
    form.show();
    MacroSlots &slots_ = f.runtime().macroSlots();

    // A free row's button does nothing.
    QTest::mouseClick(form.CancelThreadButton(5), Qt::LeftButton);
    QCOMPARE(slots_.occupiedCount(), 3);

    // The row keeps its name until the macro has really stopped.
    QTest::mouseClick(form.CancelThreadButton(2), Qt::LeftButton);
    // The click only asks the macro to stop: slot 2's flag is set and slot 1's is not.
    QVERIFY(slots_.object(2)->CancelMe());
    QVERIFY(!slots_.object(1)->CancelMe());
    QCOMPARE(form.ThreadLabel(2)->text(), QStringLiteral("Hall"));
    // The name clears once the macro has actually stopped.
    QTRY_COMPARE_WITH_TIMEOUT(form.ThreadLabel(2)->text(), QString(), 10000);
    QCOMPARE(form.ThreadLabel(1)->text(), QStringLiteral("Lobby"));

    // "Cancel All" stops every macro, the one named "All" too.
    QTest::mouseClick(form.cancelAllButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(f.runtime().allSlotsFree(), 10000);
    for (int k = 1; k <= 3; ++k)
        QCOMPARE(form.ThreadLabel(k)->text(), QString());
}

void TestMacroWindows::closeBoxOnlyHides()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.startLongMacros({QStringLiteral("Lobby")}));
    ThreadsForm form(f.runtime());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCloseEvent closeBox;
    QSpontaneKeyEvent::setSpontaneous(&closeBox);
    qApp->notify(&form,
                 &closeBox); // as the window system delivers it: sendEvent would make it not spontaneous
    // A spontaneous close only hides the form; the macro keeps its slot, as showing the form again
    // proves.
    QVERIFY(form.isHidden());
    form.show();
    QCOMPARE(form.ThreadLabel(1)->text(), QStringLiteral("Lobby"));

    // The program's own close goes ahead.
    QVERIFY(form.close());
}

void TestMacroWindows::buttonClickRunsItsMacroOnTheBus()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const QByteArray on = MacroFixture::packet(5, 1);
    const QByteArray dim = MacroFixture::packet(6, 4);
    // A nonzero id is needed for the button row to link to the macro.
    const qint64 id = f.db().addMacro(QStringLiteral("Lobby lights"),
                                      {MacroFixture::packetLine(on), MacroFixture::packetLine(dim)});
    QVERIFY(id);
    QVERIFY(
        f.exec(QStringLiteral(
                   "INSERT INTO Buttons (ButtonIndex, Invisible, Buttonlabel, Macro_ID) VALUES (1, 0, ?, ?)"),
               {"Lobby", id}));
    MacroRuntime &r = f.runtime();
    r.buttons().setButtonCount(8);
    r.GetButtonLabels();
    MainButtonPanel panel(r.buttons());
    // The panel only reports the click; this connection is what starts the macro.
    connect(&panel, &MainButtonPanel::clicked, &r, &MacroRuntime::Command1_Click);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCOMPARE(panel.Command1(1)->text(), QStringLiteral("Lobby"));

    QTest::mouseClick(panel.Command1(1), Qt::LeftButton);
    // Both packets, in order, show that the click ran the button's macro.
    QTRY_COMPARE_WITH_TIMEOUT(f.packets, (QList<QByteArray>{on, dim}), 10000);
    QTRY_VERIFY(f.lines.contains(QStringLiteral("System|Lobby lights|Macro Ended !")));
}

void TestMacroWindows::buttonLayoutAndRules()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const qint64 id = f.db().addMacro(QStringLiteral("Night"), {});
    QVERIFY(f.exec(
        QStringLiteral("INSERT INTO Buttons (ButtonIndex, Invisible, Buttonlabel) VALUES (2, 1, 'Hidden')")));
    // A state row for Area 5 and Preset 3 that relabels button 1 to "Night" with colour 0x00FF00.
    QVERIFY(
        f.exec(QStringLiteral(
                   "INSERT INTO ButtonMultiState (ButtonIndex, Area, Preset, ButtonLabel, Colour, Macro_ID)"
                   " VALUES (1, 5, 3, 'Night', ?, ?)"),
               {0x00FF00, id}));
    MacroRuntime &r = f.runtime();
    r.buttons().setButtonCount(8);
    r.GetButtonLabels();
    r.GetButtonChanges();
    MainButtonPanel panel(r.buttons());
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    // Eight buttons: 1-4 in the first column, 7-10 in the second; 2 is marked invisible.
    for (int n = 1; n <= 24; ++n) {
        const bool visible = n == 1 || n == 3 || n == 4 || (n >= 7 && n <= 10);
        QVERIFY2(panel.Command1(n)->isVisible() == visible, qPrintable(QString::number(n)));
    }
    QCOMPARE(panel.Command1(7)->y(), panel.Command1(1)->y());
    QVERIFY(panel.Command1(7)->x() > panel.Command1(1)->x());

    // A right click on the empty place of the hidden button is still its slot's.
    QSignalSpy right(&panel, &MainButtonPanel::rightClicked);
    // The click is sent to the panel at the hidden button's empty place, so the panel itself maps
    // the position to button 2.
    QTest::mouseClick(&panel, Qt::RightButton, {}, panel.Command1(2)->geometry().center());
    QCOMPARE(right.size(), 1);
    QCOMPARE(right.first().at(0).toInt(), 2);

    // Area 5 and Preset 3 match the state row, so button 1 takes its label and colour. 0x00FF00
    // reads as red 0, green 255, blue 0.
    r.onButtonStateCheck(5, 3, QString());
    QCOMPARE(panel.Command1(1)->text(), QStringLiteral("Night"));
    QCOMPARE(panel.Command1(1)->palette().color(QPalette::Button), QColor(0, 255, 0));
}

QTEST_MAIN(TestMacroWindows)
#include "tst_macrowindows.moc"
