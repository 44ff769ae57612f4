#include "configdatabase.h"
#include "configsite.h"
#include "customcodeform.h"
#include "emailform.h"
#include "internalmovetreewidget.h"
#include "macroeditor.h"
#include "macroentrytabs.h"
#include "macroform.h"
#include "macrolinepacket.h"
#include "mainmenus.h"
#include "messageboxrecorder.h"
#include "monitorlistviewform.h"
#include "monitormodel.h"
#include "vantorel.h"
#include "velonpacket.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>

// The macro editor inside the client: "Macros" opens it, a macro built in it line by line runs
// through taskloom when "Run This Macro" is pressed, its packets reach the bus, and the editor
// marks each line as the running macro reaches it; the custom-code editor hears the bus and the
// e-mail editor opens from the Edit menu.
class TestMacroEditorClient : public QObject
{
    Q_OBJECT

private slots:
    void macroBuiltInTheEditorRuns();

private:
    static int linesOf(const Vantorel &window, const QString &macro)
    {
        const MonitorModel *model = window.monitor()->model();
        int count = 0;
        for (int r = 0; r < model->rowCount(); ++r)
            count += model->text(r, MonitorModel::MacroColumn) == macro ? 1 : 0;
        return count;
    }
    static bool monitorHas(const Vantorel &window, const QString &macro, const QString &comment)
    {
        const MonitorModel *model = window.monitor()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->text(r, MonitorModel::MacroColumn) == macro &&
                model->text(r, MonitorModel::CommandColumn) == comment)
                return true;
        return false;
    }
};

void TestMacroEditorClient::macroBuiltInTheEditorRuns()
{
    ConfigSite site;
    QVERIFY2(site.isReady(), qPrintable(site.error()));
    MessageBoxRecorder boxes;
    Vantorel window;
    QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);

    QAction *item = window.action(QStringLiteral("Macros"));
    QVERIFY(item && item->isEnabled());
    QVERIFY(window.mainMenus()->toolbarKey(QStringLiteral("Macros"))->isEnabled());
    item->trigger();
    MacroForm *form = window.macroEditor()->form();
    QVERIFY(form && form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("Macros"));

    // "<create a new macro>": the editor opens on a new macro, which is then named.
    QCOMPARE(window.macroEditor()->openOnNewMacro(), form);
    QTreeWidgetItem *node = form->selectedNode();
    QVERIFY(node);
    QCOMPARE(node->text(0), QStringLiteral("new Macro "));
    node->setText(0, QStringLiteral("Lobby"));
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('\n'))));

    // Area 3 to preset 2, a wait of one second, area 4 to preset 1.
    MacroEntryTabs *tabs = form->SelectionTab;
    auto enterPreset = [&](int area, int preset) {
        tabs->AreaCombo->setCurrentIndex(area);
        emit tabs->AreaCombo->activated(area);
        tabs->PresetCombo->setCurrentIndex(preset - 1);
        tabs->fadetimetextbox->setText(QStringLiteral("0"));
        QTest::mouseClick(tabs->Entercorvessabutton, Qt::LeftButton);
    };
    enterPreset(3, 2);
    form->delaytextbox->setText(QStringLiteral("1"));
    QTest::mouseClick(form->enterdelaybutton, Qt::LeftButton);
    enterPreset(4, 1);
    QCOMPARE(form->lines().size(), 3);
    QCOMPARE(form->MacroDetailsTree->topLevelItem(1)->text(0), QStringLiteral("Delay for 1.0 secs "));

    // "Show all Macro Activity" writes a line for each action the macro reports.
    window.monitor()->showAllMacroActivityCheck()->setChecked(true);
    QTest::mouseClick(form->Test1button, Qt::LeftButton);
    // The wait is line 2: the editor marks it while the macro waits there.
    QTRY_COMPARE_WITH_TIMEOUT(form->selectedLine(), 2, 10000);
    QCOMPARE(form->MacroDetailsTree->topLevelItem(1)->background(0).color(), QColor(192, 192, 255));
    QTRY_VERIFY_WITH_TIMEOUT(monitorHas(window, QStringLiteral("Lobby"), QStringLiteral("Macro Ended !")),
                             10000);
    QCOMPARE(form->selectedLine(), 3);
    QVERIFY(linesOf(window, QStringLiteral("Lobby")) >= 5); // started, three actions, ended
    QVERIFY(form->MacroDetailsTree->topLevelItem(1)->background(0).style() == Qt::NoBrush);
    // Both recalls went out on the bus with the fade of 0.02 s the save gives a fade of 0.
    QTRY_VERIFY_WITH_TIMEOUT(site.bus().masterData().contains(MacroLinePacket::presetPacket(3, 2, 0)), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(site.bus().masterData().contains(MacroLinePacket::presetPacket(4, 1, 0)), 10000);

    // Edit → Custom Codes: "Listen to Network" shows what the bus carries.
    window.action(QStringLiteral("Captures"))->trigger();
    CustomCodeForm *codes = window.macroEditor()->customCodeForm();
    QVERIFY(codes && codes->isVisible());
    codes->ListenCheck->setChecked(true);
    const QByteArray heard = MacroLinePacket::presetPacket(9, 3, 1);
    QVERIFY(site.bus().writeMaster(heard));
    QTRY_COMPARE_WITH_TIMEOUT(codes->CustomCodeTextBox->text(), VelonPacket::trimmedText(heard), 10000);
    // Edit → E-mails.
    window.action(QStringLiteral("email"))->trigger();
    QVERIFY(window.macroEditor()->emailForm() && window.macroEditor()->emailForm()->isVisible());

    window.closeFor(ShutdownSequence::CloseReason::ProgramCode);
    QVERIFY(window.hasEnded());
    ConfigDatabase::close();
    QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")).clear();
}

QTEST_MAIN(TestMacroEditorClient)
#include "tst_macroeditor_client.moc"
