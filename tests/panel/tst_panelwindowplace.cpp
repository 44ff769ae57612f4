#include "desktopplace.h"
#include "lightpanel.h"
#include "lightsform.h"

#include <QSettings>
#include <QTest>
#include <QWindow>

// Where the panel opens again after its close box and a new start, on a desktop whose window
// manager frames it.
class TestPanelWindowPlace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!DesktopPlace::available())
            QSKIP(DesktopPlace::Missing);
    }

    void opensWhereItWasClosed()
    {
        PanelSettings settings;
        settings.AreaToControl = 3; // no RemoteHost: nothing is sent anywhere
        QRect place;
        for (int start = 0; start < 4; ++start) {
            LightPanel panel(settings);
            LightsForm form(&panel);
            form.Form_Load();
            form.show();
            QTRY_VERIFY_WITH_TIMEOUT(DesktopPlace::framed(&form), DesktopPlace::WaitMs);
            DesktopPlace::check(&form, start, QPoint(230, 140), &place);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(!form.windowHandle()->close()); // the close box: the panel goes on, its place is kept
        }
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Beamtile")).clear();
    }
};

QTEST_MAIN(TestPanelWindowPlace)
#include "tst_panelwindowplace.moc"
