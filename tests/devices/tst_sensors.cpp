#include "devices.h"
#include "devicessite.h"
#include "sensorcalibration.h"
#include "sensorlogwriter.h"
#include "sensorpolling.h"
#include "sensorstore.h"
#include "velonpacket.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

// Light sensors: the polling (its timing, the requests, the judging and the log rows against the
// simulated bus), the set-up windows and their stores, and the calibration.
class TestSensors : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevicesSite> m_site;

    // A polling without a bus, ticked by the test, that keeps the packet texts it sends.
    struct ByHand
    {
        SensorTable sensors;
        SensorPolling polling{sensors};
        QStringList sent;

        explicit ByHand(const QSqlDatabase &db)
        {
            polling.setDatabase(db);
            polling.setSender([this](const QString &text) { sent << text; });
        }
    };
    std::unique_ptr<Devices> m_devices;

    bool addSensor(int box, const QString &description, bool logged, double calibration = 1)
    {
        return m_site->exec(
            QStringLiteral("INSERT INTO Sensors (SensorBoxNum, SensorDesc, Calibration, LogthisSensor) "
                           "VALUES (?, ?, ?, ?)"),
            {box, description, calibration, logged ? 1 : 0});
    }
    bool setInterval(int seconds)
    {
        return m_site->exec(QStringLiteral("UPDATE SensorInterval SET SensorInterval = ?"), {seconds});
    }
    static QVariant logValue(const QString &sql, const QVariantList &values = {})
    {
        return DevicesSite::valueIn(SensorLogWriter::path(), sql, values);
    }
    void makeDevices()
    {
        m_devices = std::make_unique<Devices>(
            Devices::Services{nullptr, nullptr, &m_site->link(), nullptr, [this](const MonitorLine &line) {
                                  m_site->lines << line.origin + QLatin1Char('|') + line.comments;
                              }});
        m_site->link().decoder().setSensorLogging([] { return true; });
        m_devices->GetSensorstoLog();
    }

private slots:
    void init()
    {
        m_site = std::make_unique<DevicesSite>();
        QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
    }
    void cleanup()
    {
        m_devices.reset();
        m_site.reset();
    }

    void luxRequest()
    {
        QCOMPARE(SensorPolling::luxRequestText(1), QStringLiteral("5C A5 01 09 00 00 ff"));
        QCOMPARE(SensorPolling::luxRequestText(0x2A), QStringLiteral("5C A5 2A 09 00 00 ff"));
        QCOMPARE(VelonPacket::trimmedText(VelonPacket::physical(0xA5, 1, 0x09, 0, 0, 0xFF)),
                 QStringLiteral("5C A5 01 09 00 00 FF F6"));
    }

    // Ticks by hand: which ticks ask a sensor and how the timer is re-armed.
    void intervalTiming_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("firstPeriod");
        QTest::addColumn<QString>("ticks"); // per tick: '-' waits, 'A' asks; then the period after it

        QTest::newRow("45 s") << 45 << 45000 << "A45000 A45000 A45000";
        QTest::newRow("60 s") << 60 << 60000 << "A60000 A60000";
        QTest::newRow("61 s") << 61 << 60000 << "-1000 A60000 -1000 A60000";
        QTest::newRow("119 s") << 119 << 60000 << "-59000 A60000";
        // A whole number of minutes asks on its last minute tick and never stops.
        QTest::newRow("120 s") << 120 << 60000 << "-60000 A60000 -60000 A60000 -60000 A60000";
        QTest::newRow("3600 s") << 3600 << 60000
                                << QString(QStringLiteral("-60000 ").repeated(59) + "A60000");
        QTest::newRow("0 s: never") << 0 << -1 << "";
    }
    void intervalTiming()
    {
        QFETCH(int, interval);
        QFETCH(int, firstPeriod);
        QFETCH(QString, ticks);
        QVERIFY(addSensor(4, QStringLiteral("Roof"), true));
        QVERIFY(setInterval(interval));
        ByHand byHand(m_site->db());
        SensorPolling &polling = byHand.polling;
        QStringList &sent = byHand.sent;
        QVERIFY(polling.GetSensorstoLog());
        QCOMPARE(polling.SensorloggingTimer().isActive() ? polling.SensorloggingTimer().interval() : -1,
                 firstPeriod);
        for (const QString &tick : ticks.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const qsizetype before = sent.size();
            polling.SensorloggingTimer_Timer();
            QCOMPARE(sent.size() - before, tick.startsWith(QLatin1Char('A')) ? 1 : 0);
            QVERIFY(polling.SensorloggingTimer().isActive());
            QCOMPARE(polling.SensorloggingTimer().interval(), tick.mid(1).toInt());
        }
    }

    // The poll list holds the logged sensors of boxes 1..255 in order; a reload that shrinks it
    // restarts at its first sensor; with none the timer stops.
    void pollList()
    {
        QVERIFY(addSensor(7, QStringLiteral("Seven"), true));
        QVERIFY(addSensor(3, QStringLiteral("Three"), false));
        QVERIFY(addSensor(5, QStringLiteral("Five"), true, 2));
        QVERIFY(addSensor(300, QStringLiteral("No box"), true));
        QVERIFY(setInterval(10));
        ByHand byHand(m_site->db());
        SensorTable &sensors = byHand.sensors;
        SensorPolling &polling = byHand.polling;
        QStringList &sent = byHand.sent;
        QVERIFY(polling.GetSensorstoLog());
        QCOMPARE(polling.SensorPollCount(), 2);
        QCOMPARE(polling.SensorPollList(1), 5);
        QCOMPARE(polling.SensorPollList(2), 7);
        QCOMPARE(sensors.SensorCalibration(5), 2.0);
        QCOMPARE(sensors.SensorDescription(3), QStringLiteral("Three"));

        QSignalSpy judged(&polling, &SensorPolling::sensorJudged);
        polling.SensorloggingTimer_Timer(); // judges 7 (never asked: reading 0), asks 5
        polling.SensorloggingTimer_Timer(); // judges 5 (silent), asks 7
        QCOMPARE(sent, (QStringList{SensorPolling::luxRequestText(5), SensorPolling::luxRequestText(7)}));
        QCOMPARE(judged.at(0).at(1).toInt(), 7);
        QCOMPARE(judged.at(0).at(2).toBool(), true);
        QCOMPARE(judged.at(1).at(1).toInt(), 5);
        QCOMPARE(judged.at(1).at(2).toBool(), false);

        QVERIFY(m_site->exec(QStringLiteral("UPDATE Sensors SET LogthisSensor = 0 WHERE SensorBoxNum = 7")));
        QVERIFY(polling.GetSensorstoLog());
        polling.SensorloggingTimer_Timer();
        QCOMPARE(sent.last(), SensorPolling::luxRequestText(5));

        QVERIFY(m_site->exec(QStringLiteral("UPDATE Sensors SET LogthisSensor = 0")));
        QVERIFY(polling.GetSensorstoLog());
        QVERIFY(!polling.SensorloggingTimer().isActive());
    }

    // Against the simulated bus: a seconds interval on its own timer and a whole-minute interval
    // on its minute ticks both ask, the replies are logged corrected, a silent sensor shows "???".
    void pollingLogsReadings()
    {
        QVERIFY2(m_site->startBus(), qPrintable(m_site->error()));
        QVERIFY(addSensor(1, QStringLiteral("Foyer"), true, 1.5));
        QVERIFY(addSensor(2, QStringLiteral("Hall"), true));
        QVERIFY(addSensor(9, QStringLiteral("Gone"), true));
        QVERIFY(setInterval(1));
        makeDevices();
        SensorPolling &polling = m_devices->polling();
        QCOMPARE(polling.SensorloggingTimer().interval(), 1000);

        // Four ticks: 1, 2 and 9 asked, then 9 judged silent.
        QTRY_VERIFY_WITH_TIMEOUT(
            logValue(QStringLiteral("SELECT COUNT(*) FROM TBLSensorLog WHERE SensorBoxnumber = 2")).toInt() >=
                1,
            15000);
        QCOMPARE(
            logValue(QStringLiteral("SELECT CorrectedLuxLevel FROM TBLSensorLog WHERE SensorBoxnumber = 1"))
                .toDouble(),
            450.0);
        QCOMPARE(logValue(QStringLiteral("SELECT LuxLevel FROM TBLSensorLog WHERE SensorBoxnumber = 1"))
                     .toDouble(),
                 300.0);
        QCOMPARE(logValue(QStringLiteral("SELECT Description FROM TBLSensorLog WHERE SensorBoxnumber = 2"))
                     .toString(),
                 QStringLiteral(" Hall"));
        SensorForm *form = m_devices->sensorForm();
        QVERIFY(form); // created hidden by the polling
        QVERIFY(!form->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(form->SensorFlexgrid()->item(2, 3)->text(), QStringLiteral("???"), 10000);
        QCOMPARE(form->SensorFlexgrid()->item(2, 1)->background().color(), QColor(255, 0, 0));
        QTRY_COMPARE_WITH_TIMEOUT(form->SensorFlexgrid()->item(0, 3)->text(), QStringLiteral("450"), 10000);
        QVERIFY(!form->SensorFlexgrid()->item(0, 4)->text().isEmpty());

        // Two minutes, ticked by hand: the second minute tick asks.
        QVERIFY(setInterval(120));
        QVERIFY(m_site->exec(QStringLiteral("DELETE FROM Sensors WHERE SensorBoxNum <> 2")));
        m_devices->GetSensorstoLog();
        // The answers to the last requests of the 1 s polling come in.
        QVERIFY(m_site->waitForQuietLine());
        const int before = logValue(QStringLiteral("SELECT COUNT(*) FROM TBLSensorLog")).toInt();
        polling.SensorloggingTimer_Timer();
        QVERIFY(m_site->waitForQuietLine()); // an answer to a question would have come by now
        QCOMPARE(logValue(QStringLiteral("SELECT COUNT(*) FROM TBLSensorLog")).toInt(), before);
        const int lastRow = logValue(QStringLiteral("SELECT MAX(Sensorlog_ID) FROM TBLSensorLog")).toInt();
        polling.SensorloggingTimer_Timer();
        // Box 2 is asked and answers. On a busy machine the link may write the question again
        // (its echo came late), and each is answered: only box 2's rows are counted on.
        QTRY_VERIFY(logValue(QStringLiteral("SELECT COUNT(*) FROM TBLSensorLog")).toInt() > before);
        QCOMPARE(logValue(QStringLiteral("SELECT COUNT(*) FROM TBLSensorLog WHERE Sensorlog_ID > %1 AND "
                                         "SensorBoxnumber <> 2")
                              .arg(lastRow))
                     .toInt(),
                 0);
        QCOMPARE(polling.SensorloggingTimer().interval(), SensorPolling::MinuteMs);
        QVERIFY(polling.SensorloggingTimer().isActive());
    }

    void calibrationTexts_data()
    {
        QTest::addColumn<double>("reading");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("actual");
        QTest::addColumn<QString>("actualText");
        QTest::addColumn<QString>("factorText"); // empty: the factor stays

        QTest::newRow("250 read, 300 measured") << 250.0 << 1.0 << 300.0 << "250.000"
                                                << "1.200";
        QTest::newRow("no reading") << 0.0 << 1.2 << 300.0 << "0.000"
                                    << "";
        QTest::newRow("asked, no answer") << -1.0 << 1.2 << 300.0 << "-1.200"
                                          << "";
        QTest::newRow("three decimals") << 3.0 << 1.0 << 1.0 << "3.000"
                                        << "0.333";
    }
    void calibrationTexts()
    {
        QFETCH(double, reading);
        QFETCH(double, factor);
        QFETCH(double, actual);
        QFETCH(QString, actualText);
        QFETCH(QString, factorText);
        QCOMPARE(SensorCalibration::actualText(reading, factor), actualText);
        QCOMPARE(SensorCalibration::factorText(reading, actual).value_or(QString()), factorText);
        QCOMPARE(SensorCalibration::luxCellText(0.4), QString());
        QCOMPARE(SensorCalibration::luxCellText(449.6), QStringLiteral("450"));
    }

    // The properties window against the bus: a fresh reading, the measured value typed in, the
    // factor saved with its history row; the polling then logs readings corrected by it.
    void calibrateAgainstTheBus()
    {
        QVERIFY2(m_site->startBus(), qPrintable(m_site->error()));
        QVERIFY(addSensor(1, QStringLiteral("Foyer"), true));
        QVERIFY(setInterval(0));
        makeDevices();
        m_devices->showSensors();
        SensorForm *list = m_devices->sensorForm();
        list->openProperties(1);
        SensorPropertiesForm *properties = list->propertiesForm();
        QVERIFY(properties);
        QCOMPARE(properties->DescriptionTextBox()->text(), QStringLiteral("Foyer"));
        // The window shows the reading 500 ms after it asks; on a busy machine the answer may come
        // later than that, and then a second refresh shows it.
        QTRY_COMPARE_WITH_TIMEOUT(m_site->link().sensors().SensorLux(1), 300.0, 10000);
        if (properties->Luxlabel()->text() != QStringLiteral("300"))
            properties->RefreshButton_Click();
        QTRY_COMPARE_WITH_TIMEOUT(properties->Luxlabel()->text(), QStringLiteral("300"), 5000);
        QCOMPARE(properties->ActualLuxTextbox()->text(), QStringLiteral("300.000"));
        QCOMPARE(properties->Calibrationlabel()->text(), QStringLiteral("1.000"));
        properties->ActualLuxTextbox()->setText(QStringLiteral("360"));
        QCOMPARE(properties->Calibrationlabel()->text(), QStringLiteral("1.200"));
        properties->SaveButton_Click();

        QCOMPARE(m_site->value(QStringLiteral("SELECT Calibration FROM Sensors WHERE SensorBoxNum = 1"))
                     .toDouble(),
                 1.2);
        QCOMPARE(
            logValue(QStringLiteral("SELECT COUNT(*) FROM TBLSensorChanged WHERE CalibrationChanged = 1 AND "
                                    "DescriptionChanged = 0 AND Calibration = 1.2"))
                .toInt(),
            1);
        QCOMPARE(m_site->link().sensors().SensorCalibration(1), 1.2);

        QVERIFY(m_site->waitForQuietLine()); // answers to the refreshes before the save
        const int logged = logValue(QStringLiteral("SELECT COUNT(*) FROM TBLSensorLog")).toInt();
        QVERIFY(setInterval(1));
        m_devices->GetSensorstoLog();
        QTRY_VERIFY_WITH_TIMEOUT(
            logValue(QStringLiteral("SELECT COUNT(*) FROM TBLSensorLog")).toInt() > logged, 10000);
        QCOMPARE(
            logValue(QStringLiteral("SELECT CorrectedLuxLevel FROM TBLSensorLog ORDER BY Sensorlog_ID DESC"))
                .toDouble(),
            360.0);
    }

    // Adding a sensor: by box text or a sign-on heard on the bus; a duplicate or a failed add
    // writes nothing to the sensor log; out-of-range boxes are refused.
    void addNewSensor()
    {
        QVERIFY2(m_site->startBus(), qPrintable(m_site->error()));
        makeDevices();
        m_devices->showSensors();
        SensorForm *list = m_devices->sensorForm();
        list->AddNewSensorButton_Click();
        AddNewSensorForm *add = list->addNewSensorForm();
        add->ListenCheck()->setChecked(true);
        QVERIFY(m_site->sim().inject(VelonPacket::physical(0xA5, 0x2A, 0x00, 0, 0, 0)));
        QTRY_COMPARE(add->Boxnumbertextbox()->text(), QStringLiteral("42"));
        add->Boxnumbertextbox()->setText(QStringLiteral("012"));
        add->SaveButton_Click();
        QCOMPARE(m_site->value(QStringLiteral("SELECT SensorDesc FROM Sensors WHERE SensorBoxNum = 12"))
                     .toString(),
                 QStringLiteral("Box 012"));
        QCOMPARE(logValue(QStringLiteral("SELECT COUNT(*) FROM TBLSensors WHERE SensorBoxNum = 12")).toInt(),
                 1);
        QCOMPARE(logValue(QStringLiteral("SELECT COUNT(*) FROM TBLSensorChanged WHERE Calibration IS NULL"))
                     .toInt(),
                 1);
        QCOMPARE(m_devices->polling().SensorPollList(1), 12);
        QCOMPARE(list->SensorFlexgrid()->item(0, 1)->text(), QStringLiteral("12"));

        const auto tryAdd = [&](const QString &box) {
            list->AddNewSensorButton_Click();
            list->addNewSensorForm()->Boxnumbertextbox()->setText(box);
            list->addNewSensorForm()->SaveButton_Click();
        };
        m_site->boxes().clear();
        tryAdd(QStringLiteral("12"));
        QCOMPARE(m_site->boxes().texts(),
                 QStringList{
                     "This box number has already been entered in the Database, you can not add it again"});
        QCOMPARE(logValue(QStringLiteral("SELECT COUNT(*) FROM TBLSensorChanged")).toInt(), 1);

        for (const QString &box : {QStringLiteral("0"), QStringLiteral(""), QStringLiteral("300")}) {
            m_site->boxes().clear();
            tryAdd(box);
            QCOMPARE(m_site->boxes().shown().size(), 1);
            QVERIFY(list->addNewSensorForm()->isVisible()); // stays open
            list->addNewSensorForm()->close();
        }

        // A failed add (the table is gone) stops the save: no sensor-log rows.
        QVERIFY(m_site->exec(QStringLiteral("ALTER TABLE Sensors RENAME TO SensorsAway")));
        m_site->boxes().clear();
        tryAdd(QStringLiteral("20"));
        QCOMPARE(m_site->boxes().shown().size(), 1);
        QCOMPARE(logValue(QStringLiteral("SELECT COUNT(*) FROM TBLSensors")).toInt(), 1);
        QCOMPARE(logValue(QStringLiteral("SELECT COUNT(*) FROM TBLSensorChanged")).toInt(), 1);
        QVERIFY(
            m_site->lines.join(QLatin1Char('\n')).contains(QStringLiteral("The sensor 20 was not added")));
    }

    // Saving the properties: factors compare as numbers; a sensor that no longer exists is not
    // written at all.
    void saveProperties()
    {
        QVERIFY(addSensor(5, QStringLiteral("Stair"), true, 1));
        const SensorStore store(m_site->db());
        QString error;
        QCOMPARE(
            store.saveSensor(5, QStringLiteral("Stair"), 1.000, false, QStringLiteral("Stair"), 1, &error),
            SensorStore::Result::Done);
        QCOMPARE(
            logValue(QStringLiteral("SELECT CalibrationChanged || DescriptionChanged FROM TBLSensorChanged"))
                .toString(),
            QStringLiteral("00"));
        QCOMPARE(
            m_site->value(QStringLiteral("SELECT LogthisSensor FROM Sensors WHERE SensorBoxNum = 5")).toInt(),
            0);
        QCOMPARE(store.saveSensor(5, QString(), 1.25, true, QStringLiteral("Stair"), 1, &error),
                 SensorStore::Result::Done);
        QCOMPARE(
            m_site->value(QStringLiteral("SELECT SensorDesc FROM Sensors WHERE SensorBoxNum = 5")).toString(),
            QStringLiteral("Box 5"));

        QVERIFY(m_site->exec(QStringLiteral("DELETE FROM Sensors")));
        QCOMPARE(store.saveSensor(5, QStringLiteral("Stair"), 2, true, QStringLiteral("Stair"), 1, &error),
                 SensorStore::Result::Missing);
        QCOMPARE(logValue(QStringLiteral("SELECT COUNT(*) FROM TBLSensorChanged")).toInt(), 2);
    }

    // The list: logged sensors first in box order, the others grey; the interval box's bounds.
    void sensorList()
    {
        QVERIFY(addSensor(7, QStringLiteral("Seven"), true));
        QVERIFY(addSensor(3, QStringLiteral("Three"), false));
        QVERIFY(addSensor(5, QStringLiteral("Five"), true));
        makeDevices();
        m_devices->showSensors();
        SensorForm *form = m_devices->sensorForm();
        QTableWidget *grid = form->SensorFlexgrid();
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("5"));
        QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("7"));
        QCOMPARE(grid->item(2, 1)->text(), QStringLiteral("3"));
        QCOMPARE(grid->item(2, 5)->text(), QStringLiteral("False"));
        QCOMPARE(grid->item(2, 2)->background().color(), QColor(128, 128, 128));
        QCOMPARE(grid->horizontalHeaderItem(4)->text(), QStringLiteral("last responded at"));

        form->intervalTextbox()->setText(QStringLiteral("40000"));
        form->applybutton_Click();
        QCOMPARE(m_site->boxes().texts(), QStringList{"please enter a value between 0-30000 only"});
        QCOMPARE(m_site->value(QStringLiteral("SELECT SensorInterval FROM SensorInterval")).toInt(), 30000);
        QCOMPARE(m_devices->polling().SensorIntervalMinutes(), 500);

        m_site->boxes().clear();
        form->intervalTextbox()->setText(QStringLiteral("none"));
        form->applybutton_Click();
        QCOMPARE(form->intervalTextbox()->text(), QStringLiteral("0"));
        QCOMPARE(m_site->boxes().texts(),
                 QStringList{"you have selected no interval, effectively turning logging off"});
        QVERIFY(!m_devices->polling().SensorloggingTimer().isActive());

        // A double-click on an empty row opens nothing.
        form->openProperties(9);
        QVERIFY(!form->propertiesForm());
        if (const QByteArray dir = qgetenv("VANTOREL_SCREENSHOT_DIR"); !dir.isEmpty()) {
            form->SensorFlexgrid()->item(0, 3)->setText(QStringLiteral("450"));
            form->SensorFlexgrid()->item(0, 4)->setText(QStringLiteral("13/12/2026 17:40:02"));
            form->showJudged(2, false, 0, {});
            form->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/sensorform.png"));
            form->openProperties(1);
            form->propertiesForm()->grab().save(QString::fromLocal8Bit(dir) +
                                                QStringLiteral("/sensorproperties.png"));
            form->AddNewSensorButton_Click();
            form->addNewSensorForm()->grab().save(QString::fromLocal8Bit(dir) +
                                                  QStringLiteral("/addnewsensor.png"));
        }
    }

    // Typing 40000 and clicking Apply: leaving the box turns it into 30000 with the range message,
    // and the click that left it still applies, so 30000 is stored. Real boxes here: a box that
    // waited for its OK would hold the click's release, as on a real screen.
    void applyAfterTheRangeMessage()
    {
        makeDevices();
        m_devices->showSensors();
        SensorForm *form = m_devices->sensorForm();
        QVERIFY(QTest::qWaitForWindowActive(form));
        MessageBox::setAnswerer({});
        const auto closeBoxes = qScopeGuard([] { MessageBox::closeAll(false); });
        QLineEdit *box = form->intervalTextbox();
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("40000"));
        QCOMPARE(QApplication::focusWidget(), box);

        auto *apply = form->findChild<QPushButton *>(QStringLiteral("applybutton"));
        QWindow *window = form->windowHandle();
        const QPoint at = apply->mapTo(form, apply->rect().center());
        bool released = false;
        QTimer whileABoxWaits; // the user lets the button go, then answers the box
        whileABoxWaits.setSingleShot(true);
        connect(&whileABoxWaits, &QTimer::timeout, [&] {
            if (MessageBox::waiting() == 0)
                return;
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
            released = true;
            MessageBox::closeAll(false);
        });
        whileABoxWaits.start(50);
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        if (!released)
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        whileABoxWaits.stop();

        QCOMPARE(box->text(), QStringLiteral("30000"));
        QTRY_COMPARE(m_site->value(QStringLiteral("SELECT SensorInterval FROM SensorInterval")).toInt(),
                     30000);
        QCOMPARE(m_devices->polling().SensorIntervalMinutes(), 500);
        // The range message, once, after the click.
        QTRY_COMPARE(MessageBox::MessageText(), QStringLiteral("please enter a value between 0-30000 only"));
        QTRY_COMPARE(MessageBox::open(), 1);
    }

    // The list destroyed (the client going) while the interval box holds a number out of range:
    // the box reports leaving it, and no range message may come from the half-destroyed window.
    void destroyedWhileEditingTheInterval()
    {
        makeDevices();
        m_devices->showSensors();
        SensorForm *form = m_devices->sensorForm();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QLineEdit *box = form->intervalTextbox();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("40000"));
        QSignalSpy left(box, &QLineEdit::editingFinished);
        m_devices.reset();
        QCOMPARE(left.count(), 1);
        QVERIFY2(m_site->boxes().texts().isEmpty(), qPrintable(m_site->boxes().texts().join('|')));
    }

    // The grid after the properties window saves or deletes a sensor: the readings it shows stay,
    // and a deleted sensor leaves no blank row.
    void gridAfterSaveAndDelete()
    {
        QVERIFY(addSensor(5, QStringLiteral("Five"), true));
        QVERIFY(addSensor(7, QStringLiteral("Seven"), true));
        makeDevices();
        m_devices->showSensors();
        SensorForm *form = m_devices->sensorForm();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTableWidget *grid = form->SensorFlexgrid();
        // Readings as the polling writes them.
        form->showJudged(1, true, 450, QDateTime(QDate(2026, 12, 13), QTime(17, 40, 2)));
        form->showJudged(2, false, 0, {});
        const QString luxOf5 = grid->item(0, 3)->text();
        const QString timeOf5 = grid->item(0, 4)->text();
        QVERIFY(!timeOf5.isEmpty());
        // A double click as the window system delivers it: press and release, then the second press.
        const auto openRow = [&](int row) {
            const QPoint at = grid->visualItemRect(grid->item(row, 2)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            return form->propertiesForm() && form->propertiesForm()->isVisible();
        };

        QVERIFY(openRow(0));
        QTest::mouseClick(form->propertiesForm()->findChild<QPushButton *>(QStringLiteral("SaveButton")),
                          Qt::LeftButton);
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(0, 3)->text(), luxOf5);
        QCOMPARE(grid->item(0, 4)->text(), timeOf5);
        QCOMPARE(grid->item(1, 3)->text(), QStringLiteral("???"));
        QTRY_VERIFY(!form->propertiesForm()); // closed with the save

        MessageBoxRecorder yes(QMessageBox::Yes);
        QVERIFY(openRow(1));
        QTest::mouseClick(form->propertiesForm()->findChild<QPushButton *>(QStringLiteral("Deletebutton")),
                          Qt::LeftButton);
        QCOMPARE(yes.texts(), QStringList{"Are you sure you want to delete this sensor?"});
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("5"));
        QCOMPARE(grid->item(0, 3)->text(), luxOf5);
    }
};

QTEST_MAIN(TestSensors)
#include "tst_sensors.moc"
