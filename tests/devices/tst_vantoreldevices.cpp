#include "configdatabase.h"
#include "configsite.h"
#include "devices.h"
#include "messageboxrecorder.h"
#include "sqlitedatabase.h"
#include "vantorel.h"

#include <QAction>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTest>

// The devices inside the client's main window: the start-up loads the sensors to log, the menu
// items open the sensor list, the roll-call editor and the energy report, the configuration
// dialog's buttons the lamp windows; the shutdown stops the polling.
class TestVantorelDevices : public QObject
{
    Q_OBJECT

private slots:
    void devicesInTheClient()
    {
        ConfigSite site;
        QVERIFY2(site.isReady(), qPrintable(site.error()));
        {
            SqliteDatabase db(ConfigDatabase::path(), SqliteDatabase::Mode::ReadWrite);
            QSqlQuery query(db.db());
            QVERIFY(query.exec(QStringLiteral("INSERT INTO Sensors (SensorBoxNum, SensorDesc, Calibration, "
                                              "LogthisSensor) VALUES (4, 'Roof', 1, 1)")));
            QVERIFY(query.exec(QStringLiteral("UPDATE SensorInterval SET SensorInterval = 90")));
        }
        MessageBoxRecorder boxes;
        Vantorel window;
        QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);

        SensorPolling &polling = window.devices()->polling();
        QCOMPARE(polling.SensorPollCount(), 1);
        QCOMPARE(polling.SensorIntervalMinutes(), 1);
        QCOMPARE(polling.SensorIntervalSeconds(), 30);
        QVERIFY(polling.SensorloggingTimer().isActive());

        QAction *sensor = window.action(QStringLiteral("Sensor"));
        QVERIFY(sensor->isEnabled());
        QCOMPARE(sensor->text(), QStringLiteral("Sensor Log"));
        sensor->trigger();
        QVERIFY(window.devices()->sensorForm() && window.devices()->sensorForm()->isVisible());
        QCOMPARE(window.devices()->sensorForm()->windowTitle(), QStringLiteral("Sensor Lux Levels"));

        QAction *rollCall = window.action(QStringLiteral("RollCall"));
        QVERIFY(rollCall->isEnabled());
        rollCall->trigger();
        QVERIFY(window.devices()->rollCallForm() && window.devices()->rollCallForm()->isVisible());

        QAction *energy = window.action(QStringLiteral("EneryUsage"));
        QVERIFY(energy->isEnabled());
        energy->trigger();
        QVERIFY(window.devices()->energyUsageForm() && window.devices()->energyUsageForm()->isVisible());
        // The configuration dialog's lamp buttons open the lamp windows.
        for (const char *name : {"LampTypesButton", "LampsonChannelsButton"}) {
            auto *button = window.findChild<QPushButton *>(QString::fromLatin1(name));
            // Enabled for itself; the dialog's pages stay disabled until the password is given.
            QVERIFY(button && !button->testAttribute(Qt::WA_ForceDisabled));
            emit button->clicked();
        }
        QVERIFY(window.devices()->lampTypeForm() && window.devices()->lampTypeForm()->isVisible());
        QVERIFY(window.devices()->lampsOnChannelsForm() &&
                window.devices()->lampsOnChannelsForm()->isVisible());

        window.closeFor(ShutdownSequence::CloseReason::ProgramCode);
        QVERIFY(window.hasEnded());
        QVERIFY(!polling.SensorloggingTimer().isActive());
        ConfigDatabase::close();
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")).clear();
    }
};

QTEST_MAIN(TestVantorelDevices)
#include "tst_vantoreldevices.moc"
