/*
 * Starts the server four times in a row on the real desktop and checks where its console opens
 * each time. Each pass builds a ServerFixture from the Position values stored by the previous
 * pass. It shows the console and waits until the window manager frames it. It then hands the start
 * index, the point (250, 160) and place to DesktopPlace::check. Finally it closes the console from
 * the program and copies the stored position for the next pass.
 */
#include "desktopplace.h"
#include "linesupervision.h"
#include "serverfixture.h"
#include "serversettings.h"
#include "testaddress.h"
#include "vantorelserver.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

// Where the server's console opens again after it was closed and started anew, on a desktop
// whose window manager frames it.
class TestServerWindowPlace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Without a framing desktop there is nothing to measure, so the whole class is skipped.
        if (!DesktopPlace::available())
            QSKIP(DesktopPlace::Missing);
    }

    void opensWhereItWasClosed()
    {
        ServerFixture::Extra stored;
        // place outlives the loop and is handed to check on every pass.
        QRect place;
        for (int start = 0; start < 4; ++start) {
            // The fixture writes the settings afresh: the place the last start stored goes with them.
            ServerFixture server(TestAddress::loopback(0, 1), TestAddress::loopback(0, 200), stored);
            if (server.bindRefused())
                QSKIP("binding UDP port 1000 needs root or CAP_NET_BIND_SERVICE");
            QVERIFY2(server.ready(), qPrintable(server.problem()));
            server.engine->lines()->setPulseTiming(1, 1, 1);
            VantorelServer console(server.engine.get());
            console.Form_Load();
            console.show();
            QTRY_VERIFY_WITH_TIMEOUT(DesktopPlace::framed(&console), DesktopPlace::WaitMs);
            DesktopPlace::check(&console, start, QPoint(250, 160), &place);
            // A failed check inside the helper cannot end this function, so the failure is looked
            // up here to stop before closing and restarting.
            if (QTest::currentTestFailed())
                return;
            QSignalSpy unloaded(&console, &VantorelServer::unloaded);
            console.closeFromProgram();
            // The store is read only after unloaded fires, once the console has finished closing.
            QTRY_COMPARE_WITH_TIMEOUT(unloaded.count(), 1, 10000);
            const QSettings store(QSettings::NativeFormat, QSettings::UserScope, ServerSettings::Organisation,
                                  ServerSettings::Application);
            // Only the two position keys are carried over; the fixture writes the other settings
            // afresh on each start.
            for (const QString &key : {QStringLiteral("Position/Left"), QStringLiteral("Position/Top")})
                stored[key] = store.value(key).toString();
        }
    }
};

QTEST_MAIN(TestServerWindowPlace)
#include "tst_serverwindowplace.moc"
