#include "privatesessionbus.h"
#include "screensaverwatch.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// A desktop's screen saver on a private session bus: the watch follows its signal and its
// GetActive answers; without the service it says so once and never counts as running.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    // The state GetActive reports. Setting it without emitting ActiveChanged lets the watch learn
    // it only by asking.
    bool active = false;

public slots:
    bool GetActive() { return active; }

signals:
    void ActiveChanged(bool on);
};

class TestScreenSaverWatch : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrivateSessionBus> m_bus;

    // The watch answers from results that come in later, so one look can be stale. This helper
    // keeps looking for up to 5 s.
    static bool lookUntil(ScreenSaverWatch &watch, bool expected)
    {
        return QTest::qWaitFor([&watch, expected] { return watch.IsScreenSaverRunning() == expected; }, 5000);
    }

private slots:
    void initTestCase()
    {
        m_bus = std::make_unique<PrivateSessionBus>();
        QVERIFY2(m_bus->isRunning(), qPrintable(m_bus->errorText()));
    }

    void followsTheScreenSaver()
    {
        // Separate named connections make the service and the watch two clients of one bus; the
        // names are used to disconnect them at the end.
        QDBusConnection service = QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("saver"));
        FakeScreenSaver saver;
        // ExportAllSlots publishes GetActive as a method, and ExportAllSignals publishes
        // ActiveChanged.
        QVERIFY(service.registerObject(ScreenSaverWatch::Path, &saver,
                                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(service.registerService(ScreenSaverWatch::Service));
        {
            ScreenSaverWatch watch(QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("watch")));
            QSignalSpy unavailable(&watch, &ScreenSaverWatch::unavailable);
            QVERIFY(lookUntil(watch, false));
            // The signal where the desktop sends it.
            saver.active = true;
            emit saver.ActiveChanged(true);
            QVERIFY(lookUntil(watch, true));
            // GetActive where it does not.
            saver.active = false;
            // No signal is sent this time, so false can reach the watch only through a GetActive
            // answer.
            QVERIFY(lookUntil(watch, false));
            QCOMPARE(unavailable.count(), 0);
        }
        service.unregisterService(ScreenSaverWatch::Service);
        QDBusConnection::disconnectFromBus(QStringLiteral("watch"));
        QDBusConnection::disconnectFromBus(QStringLiteral("saver"));
    }

    void withoutAScreenSaverPowerSavingIsOff()
    {
        ScreenSaverWatch watch(QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("lonely")));
        QSignalSpy unavailable(&watch, &ScreenSaverWatch::unavailable);
        QTRY_COMPARE(unavailable.count(), 1);
        QVERIFY(unavailable.first().at(0).toString().endsWith(QStringLiteral("power saving is off")));
        // Each look asks again once the last question's failure is in, and tells nobody again.
        const auto answered = [&watch] { return watch.findChildren<QDBusPendingCallWatcher *>().isEmpty(); };
        // Each look starts a new call. Its QDBusPendingCallWatcher stays a child of the watch
        // until the failure comes back, so answered() turns false right after a look.
        for (int i = 0; i < 3; ++i) {
            QTRY_VERIFY(answered());
            QVERIFY(!watch.IsScreenSaverRunning());
            QVERIFY(!answered());
        }
        QTRY_VERIFY(answered());
        QCOMPARE(unavailable.count(), 1);
        QDBusConnection::disconnectFromBus(QStringLiteral("lonely"));

        // No connection named "none" was ever opened, so this one is not connected and the watch
        // has nothing to call.
        ScreenSaverWatch noBus(QDBusConnection(QStringLiteral("none")));
        QSignalSpy told(&noBus, &ScreenSaverWatch::unavailable);
        QTRY_COMPARE(told.count(), 1);
        QVERIFY(!noBus.IsScreenSaverRunning());
        QVERIFY(noBus.findChildren<QDBusPendingCallWatcher *>().isEmpty()); // nothing to wait for
        QCOMPARE(told.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestScreenSaverWatch)
#include "tst_screensaverwatch.moc"
