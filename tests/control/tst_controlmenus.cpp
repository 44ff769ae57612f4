/*
 * Drives the main window's menu actions and toolbar keys, found by name, and checks through
 * ControlWindows which window each one opens. The area-name window opens modal with its caption.
 * The light-level window opens from the menu and again from the toolbar once the first has gone. A
 * second Direct Control request replaces the open window with a new one whose area choice is
 * reset. A second light-box request returns the same instance. The database and the settings store
 * are cleared afterwards so that nothing from this run remains.
 */
#include "areanameform.h"
#include "configdatabase.h"
#include "configsite.h"
#include "controlwindows.h"
#include "directcontrolform.h"
#include "mainmenus.h"
#include "messageboxrecorder.h"
#include "presetform.h"
#include "prismellightboxform.h"
#include "vantorel.h"

#include <QAction>
#include <QComboBox>
#include <QPointer>
#include <QSettings>
#include <QTest>

// The control windows in the client's main window: each menu item and toolbar key opens its
// window; "Direct Control" always opens a fresh one, the light-box window is one instance.
class TestControlMenus : public QObject
{
    Q_OBJECT

private slots:
    void itemsAndKeysOpenTheWindows()
    {
        ConfigSite site;
        QVERIFY2(site.isReady(), qPrintable(site.error()));
        MessageBoxRecorder boxes;
        {
            Vantorel window;
            QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
            window.show();
            ControlWindows *control = window.controlWindows();
            MainMenus *menus = window.mainMenus();
            // Both toolbar keys must be enabled as soon as the window has loaded.
            for (const char *key : {"DirectControl", "LightLevels"})
                QVERIFY2(menus->toolbarKey(QString::fromLatin1(key))->isEnabled(), key);

            window.action(QStringLiteral("AreaName"))->trigger();
            QVERIFY(control->areaNameForm() && control->areaNameForm()->isVisible());
            QVERIFY(control->areaNameForm()->isModal());
            QCOMPARE(control->areaNameForm()->windowTitle(), AreaNameForm::Caption);
            control->areaNameForm()->close();

            window.action(QStringLiteral("LightLevel"))->trigger();
            QVERIFY(control->presetForm() && control->presetForm()->isVisible());
            control->presetForm()->close();
            // The closed window is removed later, so the accessor is polled until it returns null.
            QTRY_VERIFY(!control->presetForm());
            menus->toolbarKey(QStringLiteral("LightLevels"))->trigger();
            QVERIFY(control->presetForm() && control->presetForm()->isVisible());

            window.action(QStringLiteral("DirectControl"))->trigger();
            QPointer<DirectControlForm> first = control->directControlForm();
            QVERIFY(first && first->isVisible());
            // Index 3 marks the first window, so that a fresh window can be told apart by its
            // index of -1.
            first->AreaCombo->setCurrentIndex(3);
            menus->toolbarKey(QStringLiteral("DirectControl"))->trigger();
            // The QPointer becomes null once the first form is deleted, which shows that it was
            // replaced and not reused.
            QTRY_VERIFY(!first);
            QCOMPARE(control->directControlForm()->AreaCombo->currentIndex(), -1);

            window.action(QStringLiteral("Prismel"))->trigger();
            PrismelLightBoxForm *lightBoxes = control->lightBoxForm();
            QVERIFY(lightBoxes && lightBoxes->isVisible());
            QCOMPARE(lightBoxes->windowTitle(), PrismelLightBoxForm::Caption);
            window.action(QStringLiteral("Prismel"))->trigger();
            QCOMPARE(control->lightBoxForm(), lightBoxes); // one instance

            window.closeFor(ShutdownSequence::CloseReason::ProgramCode);
            // closeFor must leave the window ended before it goes out of scope.
            QVERIFY(window.hasEnded());
        }
        ConfigDatabase::close();
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")).clear();
    }
};

QTEST_MAIN(TestControlMenus)
#include "tst_controlmenus.moc"
