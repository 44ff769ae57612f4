/*
 * Builds ConfigForm over ClientSettings and AreaRightsFile objects loaded from a blank
 * configuration database, drives its controls by object name, and checks what reaches the
 * database, the per-user QSettings store, the area-rights file and the form's signals. The helpers
 * give each check the same path: store puts a value where a setting is kept, loadSettings reads
 * everything back, open shows the dialog and gets past the password step, shown and edit read and
 * set a control whatever its widget type, and stored reads the result after OK. Because m_settings
 * and m_rights are handed to the form, tests also read them directly to see what an edit or Cancel
 * changed at once.
 */
#include "arearightsfile.h"
#include "clientsettings.h"
#include "configform.h"
#include "configsaver.h"
#include "messageboxrecorder.h"
#include "openconfigsite.h"
#include "sitefolder.h"
#include "sqlitedatabase.h"
#include "sqltest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

// The "Configuration Settings" dialog over a real configuration database: every setting from its
// store to its control and back, the initial values, the reactions that act at once, Cancel, OK.
class TestConfigForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<OpenConfigSite> m_site;
    // The form works on this object, so its fields show edits as they are made, before OK or
    // Cancel.
    ClientSettings m_settings;
    // The area rights that the form's list shows and edits; loadSettings reloads them from the
    // rights file.
    AreaRightsFile m_rights;

    static QSqlDatabase db() { return ConfigDatabase::db(); }

    // The settings as start-up loads them.
    void loadSettings()
    {
        // Resetting first makes any field the load does not set start from its initial value, not
        // from the previous test.
        m_settings = ClientSettings();
        QString error;
        QVERIFY2(m_settings.load(db(), &error), qPrintable(error));
        // Per-user switches come from the QSettings store, not the database; initialValues shows
        // that missing ones are written back with the value in force.
        m_settings.loadUserSwitches();
        m_rights.load();
    }

    // Opens the dialog and gives the (absent) password.
    static void open(ConfigForm &form)
    {
        form.portProbe().setDeviceFolder(SiteFolder::path(QStringLiteral("dev"))); // no real port is touched
        form.showConfig();
        // showConfig leaves the dialog locked, as cancelRestoresTheStoredSettings shows; OK on the
        // password step unlocks it.
        form.PWDokButton_Click();
        QVERIFY(!form.isLocked());
    }

    template <typename W> static W *control(const ConfigForm &form, const QString &name)
    {
        // findChild searches all descendants by object name; a missing control gives null and a
        // warning naming it.
        W *widget = form.findChild<W *>(name);
        if (!widget)
            qWarning("no control %s", qPrintable(name));
        return widget;
    }

    // "Config.x", "Comms.x", "user:x" or "ProjectName".
    static void store(const QString &where, const QVariant &value)
    {
        // "user:x" writes x under the Client group of the per-user store, which is where
        // OpenConfigSite::userValue reads it.
        if (where.startsWith(QStringLiteral("user:"))) {
            QSettings s(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
            s.setValue(QStringLiteral("Client/") + where.mid(5), value);
        } else if (where == QStringLiteral("ProjectName")) {
            // The table is emptied first so it holds the one row that stored's SELECT then
            // returns.
            SqlTest::exec(db(), QStringLiteral("DELETE FROM ProjectName"));
            SqlTest::exec(db(), QStringLiteral("INSERT INTO ProjectName (ProjectName) VALUES (?)"), {value});
        } else {
            // "Config.releaserate" becomes "UPDATE Config SET releaserate = ?". There is no WHERE,
            // so every row takes the value.
            const QStringList parts = where.split(QLatin1Char('.'));
            QVERIFY(SqlTest::exec(db(), QStringLiteral("UPDATE %1 SET %2 = ?").arg(parts.at(0), parts.at(1)),
                                  {value}));
        }
    }

    static QVariant stored(const QString &where)
    {
        // Reads from the same three places that store writes to, using the same key forms.
        if (where.startsWith(QStringLiteral("user:")))
            return OpenConfigSite::userValue(where.mid(5));
        if (where == QStringLiteral("ProjectName"))
            return SqlTest::value(db(), QStringLiteral("SELECT ProjectName FROM ProjectName"));
        const QStringList parts = where.split(QLatin1Char('.'));
        return SqlTest::value(db(), QStringLiteral("SELECT %2 FROM %1").arg(parts.at(0), parts.at(1)));
    }

    // The value a control shows: a check box as a bool, a text box or list as its text, a set of
    // options as the name of the one selected.
    static QVariant shown(const ConfigForm &form, const QString &name)
    {
        QWidget *widget = form.findChild<QWidget *>(name);
        // qobject_cast gives null for any other widget type, so the casts are tried in turn and
        // the first match decides.
        if (auto *box = qobject_cast<QCheckBox *>(widget))
            return box->isChecked();
        if (auto *text = qobject_cast<QLineEdit *>(widget))
            return text->text();
        if (auto *list = qobject_cast<QComboBox *>(widget))
            return list->currentText();
        if (auto *option = qobject_cast<QRadioButton *>(widget)) {
            // Options are grouped by their parent widget; if none is checked, the function falls
            // through to an invalid QVariant.
            const QList<QRadioButton *> group = option->parentWidget()->findChildren<QRadioButton *>();
            for (QRadioButton *o : group) {
                if (o->isChecked())
                    return o->objectName();
            }
        }
        return {};
    }

    static void edit(ConfigForm &form, const QString &name, const QVariant &value)
    {
        // A string ending in "Option" names the radio button to choose, so the lookup uses the
        // value and not the control name: the row "12 buttons to 18" clicks
        // Set18ButtonVersionOption.
        QWidget *widget = form.findChild<QWidget *>(
            value.typeId() == QMetaType::QString && value.toString().endsWith(QStringLiteral("Option"))
                ? value.toString()
                : name);
        // A check box takes the value as a bool, a text box or list takes its text, and an option
        // is clicked, which emits clicked as well as toggled; any other widget fails the test.
        if (auto *box = qobject_cast<QCheckBox *>(widget))
            box->setChecked(value.toBool());
        else if (auto *text = qobject_cast<QLineEdit *>(widget))
            text->setText(value.toString());
        else if (auto *list = qobject_cast<QComboBox *>(widget))
            list->setCurrentText(value.toString());
        else if (auto *option = qobject_cast<QRadioButton *>(widget))
            option->click();
        else
            QFAIL(qPrintable(QStringLiteral("cannot edit ") + name));
    }

private slots:
    void init()
    {
        m_site = std::make_unique<OpenConfigSite>();
        QVERIFY2(m_site->isOpen(), qPrintable(m_site->openError()));
    }
    void cleanup()
    {
        // Removing the rights file keeps a file made by one test from enabling the area list in
        // the next, which withoutRightsFileTheListIsDisabled relies on.
        QFile::remove(AreaRightsFile::path());
        m_site.reset();
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QString>("controlName");
        QTest::addColumn<QVariant>("show");
        QTest::addColumn<QVariant>("change");
        QTest::addColumn<QVariant>("after");
        // Each switch column gets two rows, on to off and off to on, so both directions must be
        // stored as 0 and 1.
        const char *const switches[][2] = {{"areanames", "AreaNamesCheck"},
                                           {"lightlevels", "Lightlevelscheck"},
                                           {"events", "EventsCheck"},
                                           {"scheduler", "SchedulerCheck"},
                                           {"email", "emailCheck"},
                                           {"customcode", "CustomCodeCheck"},
                                           {"ddeability", "DDECheck"},
                                           {"prismel", "PrismelCheck"},
                                           {"rollcall", "RollcallCheck"},
                                           {"macros", "MacrosCheck"},
                                           {"directcontrol", "DirectControlCheck"},
                                           {"plan", "PlanCheck"},
                                           {"monitor", "MonitorCheck"},
                                           {"sensorlog", "SensorLogCheck"},
                                           {"macrosrunning", "MacrosRunningCheck"},
                                           {"macrocorvessa", "MacroCorvessaCheck"},
                                           {"macrowavfiles", "MacroWAVFilesCheck"},
                                           {"macroemail", "MacroEmailCheck"},
                                           {"macrocustomcodes", "MacroCustomCodesCheck"},
                                           {"macrorunmacros", "MacroRunMacrosCheck"},
                                           {"macrocancelmacros", "MacroCancelMacrosCheck"},
                                           {"macroprismel", "MacroPrismelCheck"},
                                           {"macrorollcall", "MacroRollCallCheck"},
                                           {"macrocorvessachannels", "MacroCorvessaChannelsCheck"},
                                           {"editbuttons", "editbuttonscheck"},
                                           {"enablemonitorlog", "EnableMonitorLogCheck"},
                                           {"enablesensorlog", "EnableSensorLogCheck"},
                                           {"UserCanSaveLightingPresets", "SaveLevelsCheck"},
                                           {"UserCanSeekchannels", "SeekChannelsCheck"},
                                           {"enableenergyusage", "ActivateEnergyUsageCheck"},
                                           {"DoNotallowShutDown", "DoNotAllowShutDownCheck"}};
        for (const auto &s : switches) {
            QTest::addRow("%s on to off", s[0])
                << QStringLiteral("Config.") + QLatin1String(s[0]) << QVariant(1) << QString::fromLatin1(s[1])
                << QVariant(true) << QVariant(false) << QVariant(0);
            QTest::addRow("%s off to on", s[0])
                << QStringLiteral("Config.") + QLatin1String(s[0]) << QVariant(0) << QString::fromLatin1(s[1])
                << QVariant(false) << QVariant(true) << QVariant(1);
        }
        // row adds the six columns in order for the settings that are not plain switches.
        const auto row = [](const char *name, const QString &where, const QVariant &before,
                            const char *controlName, const QVariant &show, const QVariant &change,
                            const QVariant &after) {
            QTest::newRow(name) << where << before << QString::fromLatin1(controlName) << show << change
                                << after;
        };
        row("12 buttons to 18", "Config.buttonversion", 12, "Set12ButtonVersionOption",
            QStringLiteral("Set12ButtonVersionOption"), QStringLiteral("Set18ButtonVersionOption"), 18);
        // 6 is not one of the options, so the dialog shows 8 for it and OK stores 8.
        row("6 buttons shows and stores 8", "Config.buttonversion", 6, "Set8ButtonVersionOption",
            QStringLiteral("Set8ButtonVersionOption"), QStringLiteral("Set8ButtonVersionOption"), 8);
        // The control name and the option shown differ here; shown reads the whole group, so the
        // name only has to be one of its buttons.
        row("24 buttons to 4", "Config.buttonversion", 24, "Set4ButtonVersionOption",
            QStringLiteral("Set24ButtonVersionOption"), QStringLiteral("Set4ButtonVersionOption"), 4);
        row("monitor log size", "Config.MonitorLogMaxRecords", 20000, "MaxMonitorLogTextBox",
            QStringLiteral("20000"), QStringLiteral("5000"), 5000);
        row("monitor rows reloaded", "Config.LoadFromMonitorLog", 500, "LoadFromMonitorLogTextbox",
            QStringLiteral("500"), QStringLiteral("250"), 250);
        // Text without a number is stored as 0.
        row("sensor log size", "Config.SensorLogMaxRecords", 300, "MaxSensorLogTextBox",
            QStringLiteral("300"), QStringLiteral("abc"), 0);
        // Latitude is shown as a magnitude with its hemisphere in NorthSouthCombo; typing -12
        // while South is still selected stores -12.
        row("latitude magnitude", "Config.Latitude", -33.87, "LatTextbox", QStringLiteral("33.87"),
            QStringLiteral("-12"), -12.0);
        // Choosing North flips the stored sign, so -33.87 becomes 33.87.
        row("latitude to north", "Config.Latitude", -33.87, "NorthSouthCombo", QStringLiteral("South"),
            QStringLiteral("North"), 33.87);
        row("longitude magnitude", "Config.Longitude", 151.2, "LongTextbox", QStringLiteral("151.2"),
            QStringLiteral("115.5"), 115.5);
        // A positive longitude shows as West, and choosing East stores it as negative, so 151.2
        // becomes -151.2.
        row("longitude to east", "Config.Longitude", 151.2, "EastWestCombo", QStringLiteral("West"),
            QStringLiteral("East"), -151.2);
        row("release rate", "Config.releaserate", 120, "ReleaserateTextBox", QStringLiteral("120"),
            QStringLiteral("200"), 200);
        // A stored release rate of 0 shows as 80, and OK then stores the 80.
        row("release rate 0 shows 80", "Config.releaserate", 0, "ReleaserateTextBox", QStringLiteral("80"),
            QStringLiteral("80"), 80);
        row("baud", "Comms.baud1", QStringLiteral("4800"), "com1baudcombo", QStringLiteral("4800"),
            QStringLiteral("19200"), QStringLiteral("19200"));
        // A baud rate missing from the list shows the list's last entry, 110, which OK then
        // stores.
        row("baud not in the list shows the last", "Comms.baud1", QStringLiteral("1000"), "com1baudcombo",
            QStringLiteral("110"), QStringLiteral("110"), QStringLiteral("110"));
        row("data bits", "Comms.databits1", QStringLiteral("7"), "com1databitscombo", QStringLiteral("7"),
            QStringLiteral("8"), QStringLiteral("8"));
        row("parity", "Comms.parity1", QStringLiteral("even"), "com1paritycombo", QStringLiteral("even"),
            QStringLiteral("odd"), QStringLiteral("odd"));
        row("stop bits", "Comms.stopbits1", QStringLiteral("2"), "com1stopbitscombo", QStringLiteral("2"),
            QStringLiteral("1.5"), QStringLiteral("1.5"));
        row("USB adapter", "Comms.USB", 0, "USBCheck", false, true, 1);
        // A USB delay of 0 is stored as 25, just as an empty delay is in the comms tests.
        row("USB delay", "Comms.usbdelay", 30, "USBDelayTextBox", QStringLiteral("30"), QStringLiteral("0"),
            25);
        // Per-user switches are kept as the strings "0" and "1" but shown as check boxes.
        row("SMS switch", "user:EnableSMS", QStringLiteral("0"), "EnableSMSCheckbox", false, true,
            QStringLiteral("1"));
        row("watchdog switch", "user:useWatchDog", QStringLiteral("1"), "WatchDogCheck", true, false,
            QStringLiteral("0"));
        row("plan-view lock", "user:LockPlanview", QStringLiteral("1"), "PlanviewEditCheck", true, false,
            QStringLiteral("0"));
        row("project name", "ProjectName", QStringLiteral("Town Hall"), "ProjectNameTextBox",
            QStringLiteral("Town Hall"), QStringLiteral("Library"), QStringLiteral("Library"));
    }

    void roundTrip()
    {
        QFETCH(QString, where);
        QFETCH(QVariant, before);
        QFETCH(QString, controlName);
        QFETCH(QVariant, show);
        QFETCH(QVariant, change);
        QFETCH(QVariant, after);
        // The value is written before loading, so the dialog starts from it as it would at
        // start-up.
        store(where, before);
        loadSettings();
        ConfigForm form(m_settings, m_rights, nullptr);
        open(form);
        QCOMPARE(shown(form, controlName), show);
        edit(form, controlName, change);
        MessageBoxRecorder boxes;
        QSignalSpy restart(&form, &ConfigForm::restartRequested);
        form.OkButton_Click();
        // For every row, OK must end with the restart notice as its only box and exactly one
        // restartRequested signal.
        QCOMPARE(boxes.texts(), QStringList{ConfigSaver::RestartMessage});
        QCOMPARE(restart.size(), 1);
        const QVariant saved = stored(where);
        // Doubles are compared as numbers and everything else as text, so 18 and "18" compare
        // equal whatever type the column gives back.
        if (after.typeId() == QMetaType::Double)
            QCOMPARE(saved.toDouble(), after.toDouble());
        else
            QCOMPARE(saved.toString(), after.toString());
    }

    // The numbers allowed to command the building by SMS are stored as they are left, without OK.
    void smsAllowedNumbers()
    {
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"))
            .setValue(QStringLiteral("Client/SMSAllowedNumbers"), QStringLiteral("+447700900123"));
        loadSettings();
        ConfigForm form(m_settings, m_rights, nullptr);
        open(form);
        auto *box = control<QLineEdit>(form, QStringLiteral("SMSAllowedNumbersTextBox"));
        QCOMPARE(box->text(), QStringLiteral("+447700900123"));
        box->setText(QStringLiteral("+447700900123, +447700900456"));
        // setText does not emit editingFinished, so it is emitted by hand, as leaving the box
        // would.
        emit box->editingFinished();
        QCOMPARE(OpenConfigSite::userValue(QStringLiteral("SMSAllowedNumbers")).toString(),
                 QStringLiteral("+447700900123, +447700900456"));
    }

    // Without a Config row every control keeps its initial value, and OK adds the row.
    void initialValues()
    {
        // Deleting the row leaves every Config column missing when the settings load.
        SqlTest::exec(db(), QStringLiteral("DELETE FROM Config"));
        loadSettings();
        ConfigForm form(m_settings, m_rights, nullptr);
        open(form);
        for (QCheckBox *box : form.findChildren<QCheckBox *>()) {
            // Every "...Check" box except USBCheck must start off, apart from the five named
            // below, which start on.
            if (box->objectName().endsWith(QStringLiteral("Check")) &&
                box->objectName() != QStringLiteral("USBCheck")) {
                const bool on =
                    QStringList{QStringLiteral("EnableMonitorLogCheck"),
                                QStringLiteral("EnableSensorLogCheck"), QStringLiteral("SaveLevelsCheck"),
                                QStringLiteral("SeekChannelsCheck"), QStringLiteral("PlanviewEditCheck")}
                        .contains(box->objectName());
                QVERIFY2(box->isChecked() == on, qPrintable(box->objectName()));
            }
        }
        QCOMPARE(shown(form, QStringLiteral("Set8ButtonVersionOption")),
                 QVariant(QStringLiteral("Set8ButtonVersionOption")));
        // With nothing stored, the position shows as 31.8 South and 115.95 East, with time zone 8
        // in an enabled box.
        QCOMPARE(shown(form, QStringLiteral("LatTextbox")), QVariant(QStringLiteral("31.8")));
        QCOMPARE(shown(form, QStringLiteral("NorthSouthCombo")), QVariant(QStringLiteral("South")));
        QCOMPARE(shown(form, QStringLiteral("LongTextbox")), QVariant(QStringLiteral("115.95")));
        QCOMPARE(shown(form, QStringLiteral("EastWestCombo")), QVariant(QStringLiteral("East")));
        QCOMPARE(shown(form, QStringLiteral("TimeZoneTextBox")), QVariant(QStringLiteral("8")));
        QVERIFY(control<QLineEdit>(form, QStringLiteral("TimeZoneTextBox"))->isEnabled());
        // The number and name boxes start empty rather than at their range limits.
        for (const char *box : {"ReleaserateTextBox", "MaxMonitorLogTextBox", "LoadFromMonitorLogTextbox",
                                "MaxSensorLogTextBox", "ProjectNameTextBox"})
            QCOMPARE(shown(form, QString::fromLatin1(box)), QVariant(QString()));
        // The load stores what was in force for the per-user switches that were missing.
        QCOMPARE(OpenConfigSite::userValue(QStringLiteral("LockPlanview")).toString(), QStringLiteral("1"));
        QCOMPARE(OpenConfigSite::userValue(QStringLiteral("EnableSMS")).toString(), QStringLiteral("0"));

        MessageBoxRecorder boxes;
        // OK with the boxes still empty inserts exactly one row: releaserate 0 from the empty box,
        // 8 buttons, and the southern latitude stored as negative -31.8.
        form.OkButton_Click();
        QCOMPARE(SqlTest::number(db(), QStringLiteral("SELECT COUNT(*) FROM Config")), 1);
        QCOMPARE(SqlTest::number(db(), QStringLiteral("SELECT releaserate FROM Config")), 0);
        QCOMPARE(SqlTest::number(db(), QStringLiteral("SELECT buttonversion FROM Config")), 8);
        QCOMPARE(SqlTest::value(db(), QStringLiteral("SELECT Latitude FROM Config")).toDouble(), -31.8);
    }

    // Edits act on the settings in force at once; Cancel puts the stored ones back.
    void cancelRestoresTheStoredSettings()
    {
        loadSettings();
        ConfigForm form(m_settings, m_rights, nullptr);
        open(form);
        // The spies are created before the edits so every signal the edits cause is counted.
        QSignalSpy edited(&form, &ConfigForm::settingsEdited);
        QSignalSpy reloaded(&form, &ConfigForm::settingsReloaded);
        QSignalSpy rate(&form, &ConfigForm::releaseRateChanged);
        // setChecked emits toggled, which the form treats as an edit.
        control<QCheckBox>(form, QStringLiteral("EnableMonitorLogCheck"))->setChecked(false);
        control<QCheckBox>(form, QStringLiteral("MonitorCheck"))->setChecked(false);
        control<QCheckBox>(form, QStringLiteral("DoNotAllowShutDownCheck"))->setChecked(true);
        QVERIFY(!edited.isEmpty());
        // The edits have already reached m_settings, without OK.
        QVERIFY(!m_settings.enableMonitorLog);
        QVERIFY(!m_settings.isOn(ClientSettings::Switch::Monitor));
        QVERIFY(m_settings.doNotAllowShutdown);

        // Cancel hides the dialog, reloads the stored settings into m_settings, and emits
        // settingsReloaded and releaseRateChanged once each; the rate carried here is 80.
        form.CancelButton_Click();
        QVERIFY(!form.isVisible());
        QCOMPARE(reloaded.size(), 1);
        QVERIFY(m_settings.enableMonitorLog);
        QVERIFY(m_settings.isOn(ClientSettings::Switch::Monitor));
        QVERIFY(!m_settings.doNotAllowShutdown);
        QCOMPARE(rate.size(), 1);
        QCOMPARE(rate.first().first().toInt(), 80);

        // Reopening asks for the password again and shows the stored state, not the edited one.
        form.showConfig();
        QVERIFY(form.isLocked());
        QVERIFY(control<QCheckBox>(form, QStringLiteral("MonitorCheck"))->isChecked());
    }

    void immediateReactions()
    {
        loadSettings();
        ConfigForm form(m_settings, m_rights, nullptr);
        open(form);
        MessageBoxRecorder boxes;

        // The release rate comes into range and into the outbox when its box is left.
        QSignalSpy rate(&form, &ConfigForm::releaseRateChanged);
        // 10 is below the range, so the box and releaseRateChanged both give 50, the same result
        // the release-rate range gives in the comms tests.
        auto *release = control<QLineEdit>(form, QStringLiteral("ReleaserateTextBox"));
        release->setText(QStringLiteral("10"));
        emit release->editingFinished();
        QCOMPARE(release->text(), QStringLiteral("50"));
        QCOMPARE(rate.last().first().toInt(), 50);
        auto *rows = control<QLineEdit>(form, QStringLiteral("LoadFromMonitorLogTextbox"));
        rows->setText(QStringLiteral("25000"));
        emit rows->editingFinished();
        QCOMPARE(rows->text(), QStringLiteral("10000"));
        // The row limit of 10000 reaches m_settings at once.
        QCOMPARE(m_settings.monitorRowsReloaded(), 10000);

        // A log switch enables its group.
        auto *monitorLog = control<QCheckBox>(form, QStringLiteral("EnableMonitorLogCheck"));
        // Unchecking the monitor log disables its size box, reset button and label, and leaves the
        // sensor log group alone.
        monitorLog->setChecked(false);
        for (const char *name : {"MaxMonitorLogTextBox", "ResetMonitorLogButton", "monitorloglabel1"})
            QVERIFY2(!control<QWidget>(form, QString::fromLatin1(name))->isEnabled(), name);
        QVERIFY(control<QWidget>(form, QStringLiteral("MaxSensorLogTextBox"))->isEnabled());
        monitorLog->setChecked(true);
        QVERIFY(control<QWidget>(form, QStringLiteral("ResetMonitorLogButton"))->isEnabled());

        // The project name is stored and shown at every change, Cancel or not.
        QSignalSpy caption(&form, &ConfigForm::captionChanged);
        auto *project = control<QLineEdit>(form, QStringLiteral("ProjectNameTextBox"));
        QTest::keyClicks(project, QStringLiteral("Hall"));
        // keyClicks types one character at a time, so "Hall" gives four captionChanged signals and
        // four stores, the last caption ending in "Hall".
        QCOMPARE(caption.size(), 4);
        QCOMPARE(caption.last().first().toString(), QStringLiteral("Vantorel - Hall"));
        QCOMPARE(stored(QStringLiteral("ProjectName")).toString(), QStringLiteral("Hall"));
        project->clear();
        // After clearing, the caption keeps its prefix and the name part is empty.
        QCOMPARE(caption.last().first().toString(), QStringLiteral("Vantorel - "));
        QTest::keyClicks(project, QStringLiteral("Library"));
        // Cancel does not undo the name, because each keystroke already stored it; the table still
        // holds one row.
        form.CancelButton_Click();
        QCOMPARE(stored(QStringLiteral("ProjectName")).toString(), QStringLiteral("Library"));
        QCOMPARE(m_settings.projectName, QStringLiteral("Library"));
        QCOMPARE(SqlTest::number(db(), QStringLiteral("SELECT COUNT(*) FROM ProjectName")), 1);

        // The watchdog box: its click stores it, the mouse brings the restart notice.
        form.showConfig();
        // Cancel closed the dialog, so it is shown and unlocked again before the watchdog box is
        // used.
        form.PWDokButton_Click();
        control<QTabWidget>(form, QStringLiteral("ConfigSSTab"))->setCurrentIndex(10);
        auto *watchdog = control<QCheckBox>(form, QStringLiteral("WatchDogCheck"));
        const bool was = watchdog->isChecked();
        // Space toggles the box and stores the new value at once, and no notice appears for it.
        QTest::keyClick(watchdog, Qt::Key_Space);
        QCOMPARE(OpenConfigSite::userValue(QStringLiteral("useWatchDog")).toString(),
                 was ? QStringLiteral("0") : QStringLiteral("1"));
        QVERIFY(boxes.shown().isEmpty());
        QTest::mouseClick(watchdog, Qt::LeftButton);
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral(
                     "Changes to Watchdog setting will only come into effect when Vantorel is restarted")});

        // The DDE switch loads and unloads the DDE server window at once.
        QSignalSpy dde(&form, &ConfigForm::ddeServerWanted);
        auto *ddeCheck = control<QCheckBox>(form, QStringLiteral("DDECheck"));
        // Two toggles give two ddeServerWanted signals, one for each change, whichever way it
        // goes.
        ddeCheck->setChecked(!ddeCheck->isChecked());
        ddeCheck->setChecked(!ddeCheck->isChecked());
        QCOMPARE(dde.size(), 2);
    }

    // Serial and network sit in two frames and are still one choice: exactly one is on.
    void linkChoiceIsExclusive()
    {
        loadSettings();
        ConfigForm form(m_settings, m_rights, nullptr);
        open(form);
        auto *serial = control<QRadioButton>(form, QStringLiteral("ComOption"));
        auto *network = control<QRadioButton>(form, QStringLiteral("TCPOption"));
        // Exactly one of the two starts checked.
        QVERIFY(serial->isChecked() != network->isChecked());
        network->click();
        QVERIFY(network->isChecked());
        QVERIFY(!serial->isChecked());
        network->click(); // clicking the chosen one keeps it
        QVERIFY(network->isChecked());
        // Choosing serial clears network even though the two buttons sit in different frames.
        serial->click();
        QVERIFY(serial->isChecked());
        QVERIFY(!network->isChecked());
    }

    void invalidServerAddressIsNamedWhenLeft()
    {
        loadSettings();
        ConfigForm form(m_settings, m_rights, nullptr);
        open(form);
        MessageBoxRecorder boxes;
        control<QRadioButton>(form, QStringLiteral("TCPOption"))->click();
        auto *server = control<QLineEdit>(form, QStringLiteral("servernametextbox"));
        // 255 is never valid in an address, so leaving the box shows the invalid message and keeps
        // the text as typed.
        server->setText(QStringLiteral("10.0.0.255"));
        emit server->editingFinished();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("You have entered an invalid IP number")});
        QCOMPARE(server->text(), QStringLiteral("10.0.0.255"));
        // OK refuses it and stores nothing.
        form.OkButton_Click();
        // OK adds its own refusal box to the one from leaving the box, stores nothing, and leaves
        // the form enabled.
        QCOMPARE(boxes.texts().size(), 2);
        QCOMPARE(SqlTest::number(db(), QStringLiteral("SELECT useTCP FROM Comms")), 0);
        QVERIFY(form.isEnabled());

        QString address = QStringLiteral("010.0.0.5");
        // CheckValidIPQuad rewrites its argument with the normalised address.
        form.CheckValidIPQuad(address);
        QCOMPARE(address, QStringLiteral("10.0.0.5"));
    }

    void areaListWritesTheRightsFile()
    {
        {
            // Area 12 is inserted twice, and the block closes the file before loadSettings reads
            // it.
            SqliteDatabase file(AreaRightsFile::path(), SqliteDatabase::Mode::Create);
            QVERIFY(SqlTest::exec(file.db(), QStringLiteral("CREATE TABLE DoNotSendArea (Area INTEGER)")));
            QVERIFY(SqlTest::exec(file.db(),
                                  QStringLiteral("INSERT INTO DoNotSendArea (Area) VALUES (12), (12)")));
        }
        loadSettings();
        // A row in DoNotSendArea blocks its area.
        QVERIFY(m_rights.AreaBlocked(12));
        // Each call opens the file read-only again, so it counts what the form has written to
        // disk.
        const auto rows = [] {
            SqliteDatabase file(AreaRightsFile::path(), SqliteDatabase::Mode::ReadOnly);
            return SqlTest::number(file.db(), QStringLiteral("SELECT COUNT(*) FROM DoNotSendArea"));
        };
        ConfigForm form(m_settings, m_rights, nullptr);
        open(form);
        auto *list = control<QListWidget>(form, QStringLiteral("AreasAllowedListbox"));
        QVERIFY(list->isEnabled());
        // The item index equals the area number: blocked area 12 is unchecked and area 13 is
        // checked.
        QCOMPARE(list->item(12)->checkState(), Qt::Unchecked);
        QCOMPARE(list->item(13)->checkState(), Qt::Checked);
        // Filling the list writes nothing back, so both duplicate rows are still there.
        QCOMPARE(rows(), 2); // the filling wrote nothing

        // Allowing area 12 deletes both of its rows, not just one.
        list->item(12)->setCheckState(Qt::Checked);
        QCOMPARE(rows(), 0);
        QVERIFY(!m_rights.AreaBlocked(12));
        // Blocking area 3 adds exactly one row.
        list->item(3)->setCheckState(Qt::Unchecked);
        QCOMPARE(rows(), 1);
        QVERIFY(m_rights.AreaBlocked(3));

        // Unselect all writes one row for each of the 256 areas, 0 to 255.
        control<QPushButton>(form, QStringLiteral("UnselectAllButton"))->click();
        QCOMPARE(rows(), 256);
        QVERIFY(m_rights.AreaBlocked(0) && m_rights.AreaBlocked(255));
        // Select all empties the table and checks every item.
        control<QPushButton>(form, QStringLiteral("SelectAllbutton"))->click();
        QCOMPARE(rows(), 0);
        QCOMPARE(list->item(200)->checkState(), Qt::Checked);
    }

    void withoutRightsFileTheListIsDisabled()
    {
        loadSettings();
        ConfigForm form(m_settings, m_rights, nullptr);
        open(form);
        auto *list = control<QListWidget>(form, QStringLiteral("AreasAllowedListbox"));
        // Without a rights file the list is disabled and its areas show as allowed, and opening
        // the dialog does not create the file.
        QVERIFY(!list->isEnabled());
        QCOMPARE(list->item(7)->checkState(), Qt::Checked);
        QVERIFY(!QFile::exists(AreaRightsFile::path()));
    }

    void testSweep()
    {
        loadSettings();
        ConfigForm form(m_settings, m_rights, nullptr);
        open(form);
        auto *button = control<QPushButton>(form, QStringLiteral("TestButton"));
        QVERIFY(!button->isEnabled()); // no send path yet
        QList<QByteArray> sent;
        // Setting a sender enables the test button; the lambda collects each packet instead of
        // sending it.
        form.setSender([&](const QByteArray &packet) { sent << packet; });
        // A zero interval lets the sweep run through without waiting between areas.
        form.testSweep().setInterval(0);
        QVERIFY(button->isEnabled());
        {
            // Answering No to the Yes/No question stops the sweep before anything is sent.
            MessageBoxRecorder no(QMessageBox::No);
            button->click();
            QCOMPARE(no.shown().first().buttons, QMessageBox::Yes | QMessageBox::No);
        }
        QVERIFY(sent.isEmpty());
        MessageBoxRecorder yes(QMessageBox::Yes);
        QSignalSpy finished(&form.testSweep(), &AreaTestSweep::finished);
        button->click();
        QCOMPARE(sent.size(), 1); // area 1 at once
        // The button stays disabled while the sweep runs.
        QVERIFY(!button->isEnabled());
        // wait runs the event loop so the timer can fire, for at most 5000 ms.
        QVERIFY(finished.wait(5000));
        // One packet is sent for each area from 1 to 255, with the area in byte 1.
        QCOMPARE(sent.size(), 255);
        QCOMPARE(quint8(sent.first().at(1)), quint8(1));
        QCOMPARE(quint8(sent.last().at(1)), quint8(255));
        QVERIFY(button->isEnabled());
    }

    void okAppliesAndCloses()
    {
        loadSettings();
        ConfigForm form(m_settings, m_rights, nullptr);
        open(form);
        int commsReopened = 0;
        // The hook counts how many times OK fetches the comms method again.
        form.setGetCommsMethod([&] { ++commsReopened; });
        QSignalSpy permissions(&form, &ConfigForm::permissionsApplied);
        MessageBoxRecorder boxes;
        form.OkButton_Click();
        QCOMPARE(permissions.size(), 1);
        QCOMPARE(commsReopened, 1);
        // The first box after OK is an Information one.
        QCOMPARE(boxes.shown().first().icon, QMessageBox::Information);
        // The client closes now; the dialog does not put the stored settings back on its way out.
        QSignalSpy reloaded(&form, &ConfigForm::settingsReloaded);
        // Unlike Cancel, closing after OK emits no settingsReloaded.
        form.close();
        QCOMPARE(reloaded.size(), 0);
    }
};

// QTEST_MAIN starts a QApplication, which the dialog's widgets need.
QTEST_MAIN(TestConfigForm)
#include "tst_configform.moc"
