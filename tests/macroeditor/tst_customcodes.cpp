/*
 * Tests CustomCodeForm and CustomCodeStore against a configuration database opened by
 * OpenConfigSite. Every message box is answered and recorded by MessageBoxRecorder, and each
 * packet sent is kept in m_sent. A whole code is eight hex bytes whose last byte is a checksum:
 * the checksum button fills it in so that all eight bytes sum to a multiple of 256, and
 * PhastTextBox shows the bytes as groups led by $. init makes a new site, recorder and form for
 * each test, and cleanup drops them in the reverse order.
 */
#include "customcodeform.h"
#include "customcodestore.h"
#include "messageboxrecorder.h"
#include "openconfigsite.h"
#include "sqltest.h"
#include "velonpacket.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// The custom-code editor: a code is stored only as a whole packet with its checksum, by name;
// the checksum button and the "Phast String" view; a duplicate name and an empty one refused;
// an overwrite keeps the code's key; a delete asks first and says who uses the code; the test
// send and "Listen to Network".
class TestCustomCodes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void checksumAndView_data();
    void checksumAndView();
    void phastView_data();
    void phastView();
    void save_data();
    void save();
    void overwriteAndDelete();
    void testSendAndListen();

private:
    // One value from a query on the site's database, by way of SqlTest.
    static QVariant value(const QString &sql, const QVariantList &values = {})
    {
        return SqlTest::value(ConfigDatabase::db(), sql, values);
    }

    std::unique_ptr<OpenConfigSite> m_site;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    // Every packet the form's send service was given, in order.
    QList<QByteArray> m_sent;
    std::unique_ptr<CustomCodeForm> m_form;
};

void TestCustomCodes::init()
{
    m_site = std::make_unique<OpenConfigSite>();
    QVERIFY2(m_site->isOpen(), qPrintable(m_site->openError()));
    // Answers every message box with Yes and keeps its text.
    m_boxes = std::make_unique<MessageBoxRecorder>(QMessageBox::Yes);
    m_sent.clear();
    // The form reaches the database through ConfigDatabase::db() and sends by appending to m_sent;
    // the third service is left empty.
    m_form = std::make_unique<CustomCodeForm>(
        CustomCodeForm::Services{
            [] { return ConfigDatabase::db(); }, [this](const QByteArray &p) { m_sent << p; }, {}},
        nullptr);
    m_form->Form_Load();
    m_form->show();
}

void TestCustomCodes::cleanup()
{
    // The form goes first, then the recorder, then the site, the reverse of init.
    m_form.reset();
    m_boxes.reset();
    m_site.reset();
}

void TestCustomCodes::checksumAndView_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("code");
    // 0x1C+0x01+0x68+0x07+0x00+0x00+0x42 is 0xCE, and 0xCE+0x32 is 0x100, so 32 is the checksum;
    // the typed space does not reach the field.
    QTest::newRow("the Part's example") << "1C0168070000 42"
                                        << "1C 01 68 07 00 00 42 32";
    // Seven FF sum to 0x6F9, and 0xF9+0x07 is 0x100, so the checksum is 07.
    QTest::newRow("seven FF") << "FFFFFFFFFFFFFF"
                              << "FF FF FF FF FF FF FF 07";
    // 0x80+0x80 is already 0x100, so the checksum is 00.
    QTest::newRow("sum a multiple of 256") << "80800000000000"
                                           << "80 80 00 00 00 00 00 00";
    // A typed eighth byte is replaced, because the checksum is worked out from the first seven.
    QTest::newRow("lower case becomes upper") << "1c01680700004200"
                                              << "1C 01 68 07 00 00 42 32";
    // Six bytes give no checksum, only one box that shows the expected form.
    QTest::newRow("six bytes are too few") << "1C0168070000"
                                           << "";
}

void TestCustomCodes::checksumAndView()
{
    QFETCH(QString, typed);
    QFETCH(QString, code);
    m_form->CustomCodeTextBox->clear();
    QTest::keyClicks(m_form->CustomCodeTextBox, typed);
    m_form->calcchecksum_Click();
    if (code.isEmpty()) {
        QCOMPARE(m_boxes->texts().size(), 1);
        QVERIFY(m_boxes->texts().first().startsWith(
            QStringLiteral("Hex message should be entered in the form:")));
        return;
    }
    // The field is rewritten as eight spaced groups, and the Phast view holds the same bytes, each
    // led by $ and joined by commas.
    QCOMPARE(m_form->CustomCodeTextBox->text(), code);
    QCOMPARE(m_form->PhastTextBox->text(),
             QStringLiteral("$") + QString(code).replace(QLatin1Char(' '), QStringLiteral(",$")));
}

void TestCustomCodes::phastView_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("view");
    // Partly typed text shows nine fields, filled from the left with the typed pairs, with the
    // rest left as a bare $.
    QTest::newRow("nothing typed") << ""
                                   << "$,$,$,$,$,$,$,$,$";
    QTest::newRow("two groups") << "1C01"
                                << "$1C,$01,$,$,$,$,$,$,$";
    QTest::newRow("seven groups") << "1C016807000042"
                                  << "$1C,$01,$68,$07,$00,$00,$42,$,$";
}

void TestCustomCodes::phastView()
{
    QFETCH(QString, typed);
    QFETCH(QString, view);
    // Typing FF and deleting it makes each row's view come from edits of the field, so the
    // nothing-typed row tests the view after it is emptied rather than the form's starting state.
    QTest::keyClicks(m_form->CustomCodeTextBox, QStringLiteral("FF"));
    m_form->CustomCodeTextBox->selectAll();
    QTest::keyClick(m_form->CustomCodeTextBox, Qt::Key_Backspace);
    QTest::keyClicks(m_form->CustomCodeTextBox, typed);
    QCOMPARE(m_form->PhastTextBox->text(), view);
}

void TestCustomCodes::save_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("message");
    QTest::newRow("a whole packet") << "Door"
                                    << "1C 01 68 07 00 00 42 32" << true << "";
    // The - and ! are dropped, so the row holds Door1.
    QTest::newRow("a name is cleaned") << "Door-1!"
                                       << "1C 01 68 07 00 00 42 32" << true << "";
    QTest::newRow("no name") << ""
                             << "1C 01 68 07 00 00 42 32" << false << "you must give the Custom Code a name";
    // Alarm is stored first in every run, and ALARM is refused against it, so the name check
    // ignores case.
    QTest::newRow("a name already stored")
        << "ALARM"
        << "1C 01 68 07 00 00 42 32" << false << "This code is already saved in the Database";
    QTest::newRow("seven bytes") << "Door"
                                 << "1C 01 68 07 00 00 42" << false << "8 bytes";
    // The message names the right checksum, 32.
    QTest::newRow("a wrong checksum") << "Door"
                                      << "1C 01 68 07 00 00 42 33" << false << "checksum 32";
    QTest::newRow("a byte that is no hex") << "Door"
                                           << "1C 01 68 07 00 0G 42 32" << false << "\"0G\"";
}

void TestCustomCodes::save()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(bool, stored);
    QFETCH(QString, message);
    CustomCodeStore store(ConfigDatabase::db());
    QString why;
    // Alarm has a correct checksum: 0x5C+0xA5+0x01+0x41 is 0x143, and 0x43+0xBD is 0x100.
    QCOMPARE(store.save(0, QStringLiteral("Alarm"), QStringLiteral("5C A5 01 41 00 00 00 BD"), &why),
             CustomCodeStore::Outcome::Saved);
    m_form->Form_Load();
    m_form->CustomCombo->setEditText(name);
    // setEditText does not emit editingFinished, so it is emitted by hand, as when the operator
    // leaves the name field.
    emit m_form->CustomCombo->lineEdit()->editingFinished();
    // The field's mask takes hex digits only, so a bad byte is put to the store itself.
    const bool typable = !code.contains(QLatin1Char('G'));
    if (typable) {
        m_form->CustomCodeTextBox->setText(code);
        m_form->SaveButton_Click();
    } else {
        // The store refuses the bad byte and names it, quoted, in why.
        QCOMPARE(store.save(0, name, code, &why), CustomCodeStore::Outcome::BadCode);
    }
    const int rows = value(QStringLiteral("SELECT COUNT(*) FROM CustomCodes")).toInt();
    // Either Alarm alone, or Alarm plus the new code.
    QCOMPARE(rows, stored ? 2 : 1);
    if (stored) {
        QCOMPARE(value(QStringLiteral("SELECT CustomCodeName FROM CustomCodes ORDER BY CustomCode_ID DESC"))
                     .toString(),
                 name == QStringLiteral("Door-1!") ? QStringLiteral("Door1") : name);
        QCOMPARE(value(QStringLiteral("SELECT CustomCode FROM CustomCodes ORDER BY CustomCode_ID DESC"))
                     .toString(),
                 code);
        // CustomCodeRS232 holds the packet's raw bytes, read back as Latin-1 text so that each
        // byte is one character.
        QCOMPARE(value(QStringLiteral("SELECT CustomCodeRS232 FROM CustomCodes ORDER BY CustomCode_ID DESC"))
                     .toString(),
                 QString::fromLatin1(*VelonPacket::bytesFromText(code)));
        QVERIFY(m_boxes->texts().isEmpty());
    } else if (!typable) {
        QVERIFY2(why.contains(message), qPrintable(why));
    } else {
        // A refused save shows exactly one box with the reason, and nothing is stored.
        QCOMPARE(m_boxes->texts().size(), 1);
        QVERIFY2(m_boxes->texts().first().contains(message), qPrintable(m_boxes->texts().first()));
    }
}

void TestCustomCodes::overwriteAndDelete()
{
    CustomCodeStore store(ConfigDatabase::db());
    QString why;
    QCOMPARE(store.save(0, QStringLiteral("Door"), QStringLiteral("1C 01 68 07 00 00 42 32"), &why),
             CustomCodeStore::Outcome::Saved);
    const qint64 id = value(QStringLiteral("SELECT CustomCode_ID FROM CustomCodes")).toLongLong();
    // A macro line and an event both use the code, so the delete has users to report and the
    // overwrite must keep the key they point to.
    SqlTest::exec(ConfigDatabase::db(),
                  QStringLiteral("INSERT INTO MacrosDetails (Macro_ID, CustomCode_ID) VALUES (1, ?)"), {id});
    SqlTest::exec(ConfigDatabase::db(),
                  QStringLiteral("INSERT INTO Events (EventName, CustomCode_ID) VALUES ('E', ?)"), {id});
    QSignalSpy changed(m_form.get(), &CustomCodeForm::customCodesChanged);

    // Picked from the list and changed: the same row, the same key.
    m_form->Form_Load();
    // Choosing the first entry and clicking it loads the stored code into the field.
    m_form->CustomCombo->setCurrentIndex(0);
    m_form->CustomCombo_Click();
    QCOMPARE(m_form->CustomCodeTextBox->text(), QStringLiteral("1C 01 68 07 00 00 42 32"));
    // The code is unspaced but whole, with the right checksum 07; it is saved spaced and under the
    // same CustomCode_ID.
    m_form->CustomCodeTextBox->setText(QStringLiteral("FFFFFFFFFFFFFF07"));
    m_form->SaveButton_Click();
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM CustomCodes")).toInt(), 1);
    QCOMPARE(
        value(QStringLiteral("SELECT CustomCode FROM CustomCodes WHERE CustomCode_ID = ?"), {id}).toString(),
        QStringLiteral("FF FF FF FF FF FF FF 07"));
    // One save gives one customCodesChanged signal.
    QCOMPARE(changed.size(), 1);

    // Delete asks first and says who uses the code; No keeps it.
    m_form->CustomCombo->setCurrentIndex(0);
    // The boxes of this delete go to this recorder, which answers No; its single text and the
    // unchanged row count show the code is kept.
    MessageBoxRecorder no(QMessageBox::No);
    m_form->Deletebutton_Click();
    QCOMPARE(no.texts().size(), 1);
    // The Events row is counted as the one trigger.
    QVERIFY2(no.texts().first().contains(QStringLiteral("1 macro line(s), 1 trigger(s)")),
             qPrintable(no.texts().first()));
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM CustomCodes")).toInt(), 1);
}

void TestCustomCodes::testSendAndListen()
{
    // Three bytes are fewer than a whole code, yet the test button sends them.
    QTest::keyClicks(m_form->CustomCodeTextBox, QStringLiteral("5C01A2"));
    m_form->TestButton_Click();
    QCOMPARE(m_sent, QList<QByteArray>{QByteArray("\x5C\x01\xA2", 3)}); // as typed, no checksum

    m_form->ListenCheck->setChecked(true);
    // With listening on, a heard packet fills both the code field and the Phast view;
    // 0x1C+0x05+0x32+0x01+0xFF is 0x153, and 0x53+0xAD is 0x100.
    m_form->heard(QStringLiteral("1C 05 32 01 00 00 FF AD"));
    QCOMPARE(m_form->CustomCodeTextBox->text(), QStringLiteral("1C 05 32 01 00 00 FF AD"));
    QCOMPARE(m_form->PhastTextBox->text(), QStringLiteral("$1C,$05,$32,$01,$00,$00,$FF,$AD"));
    if (qEnvironmentVariableIsSet("MACROFORM_SCREENSHOT")) // a picture of the window for a look
        m_form->grab().save(qEnvironmentVariable("MACROFORM_SCREENSHOT")
                                .replace(QStringLiteral(".png"), QStringLiteral("-customcodes.png")));
    // With listening off, the next heard packet leaves the field as it was.
    m_form->ListenCheck->setChecked(false);
    m_form->heard(QStringLiteral("1C 06 32 01 00 00 FF AC"));
    QCOMPARE(m_form->CustomCodeTextBox->text(), QStringLiteral("1C 05 32 01 00 00 FF AD"));
}

QTEST_MAIN(TestCustomCodes)
#include "tst_customcodes.moc"
