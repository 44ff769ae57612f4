/*
 * Tests the configuration password through ConfigPassword's static functions (check, store,
 * hashed, isHash, matchesHash, acceptableNew) and through the locked ConfigForm dialog. Before
 * each test, init opens a fresh OpenConfigSite, whose database the helpers reach through
 * ConfigDatabase::db(), and empties the Password table; cleanup drops the site afterwards. The
 * data-driven gate test seeds the table with either a hash or raw text, then expects check to
 * unlock or refuse without reporting a problem. The dialog tests drive the form with simulated
 * keys and clicks, while MessageBoxRecorder records every message box it shows.
 */
#include "arearightsfile.h"
#include "clientsettings.h"
#include "configform.h"
#include "configpassword.h"
#include "messageboxrecorder.h"
#include "openconfigsite.h"
#include "sitefolder.h"
#include "sqltest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

// The configuration password: its gate in front of the dialog, its storage as a salted hash, the
// one-time acceptance of a password an older database kept in the clear.
class TestConfigPassword : public QObject
{
    Q_OBJECT

    std::unique_ptr<OpenConfigSite> m_site;

    static QSqlDatabase db() { return ConfigDatabase::db(); }
    static QString stored()
    {
        // The tests keep at most one row in Password, so this reads the single stored value.
        return SqlTest::value(db(), QStringLiteral("SELECT Password FROM Password")).toString();
    }
    static void setStored(const QVariant &password)
    {
        // Deleting first leaves exactly one row, which is the row that stored() and check read.
        SqlTest::exec(db(), QStringLiteral("DELETE FROM Password"));
        // The bound parameter lets a null QVariant reach the table as SQL NULL, which the "null
        // password" row relies on.
        SqlTest::exec(db(), QStringLiteral("INSERT INTO Password (Password) VALUES (?)"), {password});
    }

    // The dialog over initial settings; no real serial port is touched.
    struct Dialog
    {
        ClientSettings settings;
        AreaRightsFile rights;
        // C++ builds members in declaration order, so settings and rights already exist when form
        // receives them.
        ConfigForm form{settings, rights, nullptr};
        Dialog() { form.portProbe().setDeviceFolder(SiteFolder::path(QStringLiteral("dev"))); }
    };

private slots:
    void init()
    {
        m_site = std::make_unique<OpenConfigSite>();
        // If the site fails to open, its error text becomes the failure message.
        QVERIFY2(m_site->isOpen(), qPrintable(m_site->openError()));
        // Every test starts with no password row, which the gate rows with an invalid
        // storedPassword rely on.
        SqlTest::exec(db(), QStringLiteral("DELETE FROM Password"));
    }
    void cleanup() { m_site.reset(); }

    void gate_data()
    {
        QTest::addColumn<QVariant>("storedPassword"); // invalid: no row at all
        // When true, the row holds hashed(storedPassword); when false, it holds the raw text, as
        // an older database kept it.
        QTest::addColumn<bool>("hashFirst");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("unlocks");
        QTest::newRow("no row, nothing typed") << QVariant() << false << "" << true;
        // A QString-typed QVariant with no value is stored as NULL, and anything typed then
        // unlocks.
        QTest::newRow("null password")
            << QVariant(QMetaType(QMetaType::QString)) << false << "anything" << true;
        // A stored value made only of blanks unlocks whatever is typed, just like no password.
        QTest::newRow("three blanks") << QVariant(QStringLiteral("   ")) << false << "whatever" << true;
        QTest::newRow("right") << QVariant(QStringLiteral("Lights On")) << true << "Lights On" << true;
        QTest::newRow("one letter wrong")
            << QVariant(QStringLiteral("Lights On")) << true << "Lights Om" << false;
        QTest::newRow("other letter case")
            << QVariant(QStringLiteral("Lights On")) << true << "lights on" << false;
        QTest::newRow("nothing typed") << QVariant(QStringLiteral("Lights On")) << true << "" << false;
        QTest::newRow("a quote cannot break in")
            << QVariant(QStringLiteral("Lights On")) << true << "' OR '1'='1" << false;
        QTest::newRow("old plain text, right")
            << QVariant(QStringLiteral("Foyer9")) << false << "Foyer9" << true;
        // Comparison with an old plain-text password is case-sensitive as well.
        QTest::newRow("old plain text, other case")
            << QVariant(QStringLiteral("Foyer9")) << false << "FOYER9" << false;
    }

    void gate()
    {
        QFETCH(QVariant, storedPassword);
        QFETCH(bool, hashFirst);
        QFETCH(QString, typed);
        QFETCH(bool, unlocks);
        // An invalid variant skips the insert, so the table stays empty from init.
        if (storedPassword.isValid())
            setStored(hashFirst ? QVariant(ConfigPassword::hashed(storedPassword.toString()))
                                : storedPassword);
        const ConfigPassword::Check check = ConfigPassword::check(db(), typed);
        QCOMPARE(check.outcome,
                 unlocks ? ConfigPassword::Outcome::Unlocked : ConfigPassword::Outcome::Refused);
        // Refusal is reported as an outcome, so problem stays empty on every row.
        QVERIFY(check.problem.isEmpty());
    }

    void plainTextIsAcceptedOnceAndReplacedByItsHash()
    {
        setStored(QStringLiteral("Foyer9"));
        QCOMPARE(ConfigPassword::check(db(), QStringLiteral("Foyer9")).outcome,
                 ConfigPassword::Outcome::Unlocked);
        // The first successful check has already rewritten the row as a hash.
        QVERIFY(ConfigPassword::isHash(stored()));
        QVERIFY(!stored().contains(QStringLiteral("Foyer9")));
        QCOMPARE(ConfigPassword::check(db(), QStringLiteral("Foyer9")).outcome,
                 ConfigPassword::Outcome::Unlocked);
        // The stored text is no password itself any more.
        QCOMPARE(ConfigPassword::check(db(), stored()).outcome, ConfigPassword::Outcome::Refused);
    }

    void storedAsSaltedHash()
    {
        QString error;
        // store returns false and fills error when it fails.
        QVERIFY(ConfigPassword::store(db(), QStringLiteral("Hall 2"), &error));
        const QString first = stored();
        QVERIFY(ConfigPassword::isHash(first));
        QVERIFY(ConfigPassword::matchesHash(first, QStringLiteral("Hall 2")));
        // A second store edits the one row with a fresh salt.
        QVERIFY(ConfigPassword::store(db(), QStringLiteral("Hall 2"), &error));
        // The second store updated the existing row instead of adding another.
        QCOMPARE(SqlTest::number(db(), QStringLiteral("SELECT COUNT(*) FROM Password")), 1);
        // The same text hashes differently because each store uses a fresh salt, yet matchesHash
        // still accepts it.
        QVERIFY(stored() != first);
        QVERIFY(ConfigPassword::matchesHash(stored(), QStringLiteral("Hall 2")));
    }

    void newPasswordRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("empty: keep the old one") << "" << true;
        QTest::newRow("letters and digits with a blank") << "Hall 2" << true;
        // Digits alone are rejected; the accepted row shows that letters with a blank are fine.
        QTest::newRow("only digits") << "1234" << false;
        QTest::newRow("punctuation") << "Hall-2" << false;
    }

    void newPasswordRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, acceptable);
        QCOMPARE(ConfigPassword::acceptableNew(text), acceptable);
    }

    // The frame in front of the pages: a wrong password is answered and cleared; Enter acts as OK.
    void frameOfTheDialog()
    {
        // A stored hash makes the dialog open locked.
        setStored(ConfigPassword::hashed(QStringLiteral("Lights On")));
        Dialog dialog;
        ConfigForm &form = dialog.form;
        MessageBoxRecorder boxes;
        form.showConfig();
        auto *box = form.findChild<QLineEdit *>(QStringLiteral("PasswordTextbox"));
        auto *tabs = form.findChild<QTabWidget *>(QStringLiteral("ConfigSSTab"));
        // While locked, both the tabs and OK stay disabled.
        QVERIFY(form.isLocked());
        QVERIFY(!tabs->isEnabled());
        QVERIFY(!form.findChild<QPushButton *>(QStringLiteral("OkButton"))->isEnabled());

        QTest::keyClicks(box, QStringLiteral("lights on"));
        // Pressing Return in the password box works like clicking PWDokButton.
        QTest::keyClick(box, Qt::Key_Return);
        // A case mismatch produces a single critical "password incorrect" box and clears the typed
        // text.
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("password incorrect")});
        QCOMPARE(boxes.shown().first().icon, QMessageBox::Critical);
        QVERIFY(box->text().isEmpty());
        QVERIFY(form.isLocked());

        QTest::keyClicks(box, QStringLiteral("Lights On"));
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("PWDokButton")), Qt::LeftButton);
        QVERIFY(!form.isLocked());
        QVERIFY(tabs->isEnabled());
        // Unlocking adds no further box, so the count stays at one.
        QCOMPARE(boxes.shown().size(), 1);

        // Closing and opening again starts locked.
        form.CancelButton_Click();
        form.showConfig();
        QVERIFY(form.isLocked());
    }

    void newPasswordChecks()
    {
        Dialog dialog;
        ConfigForm &form = dialog.form;
        MessageBoxRecorder boxes;
        form.showConfig();
        // With an empty table, PWDokButton unlocks even though nothing was typed.
        form.PWDokButton_Click(); // no password set
        QVERIFY(!form.isLocked());
        auto *newBox = form.findChild<QLineEdit *>(QStringLiteral("NewPWDTextbox"));
        auto *confirm = form.findChild<QLineEdit *>(QStringLiteral("ConfirmPWDTextbox"));

        QTest::keyClicks(newBox, QStringLiteral("1234"));
        // Emitting editingFinished directly runs the new-password check without moving focus.
        emit newBox->editingFinished();
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().first().icon, QMessageBox::Warning);
        QCOMPARE(boxes.texts().first(), ConfigPassword::InvalidNewMessage);
        // Rejected new text is cleared from the box.
        QVERIFY(newBox->text().isEmpty());

        // A confirmation that differs stops OK before anything is stored.
        boxes.clear();
        newBox->setText(QStringLiteral("Hall 2"));
        confirm->setText(QStringLiteral("Hall 3"));
        form.OkButton_Click();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral(
                                    "you have entered a new password but the confirmation is not the same")});
        // The mismatch stopped OK before store ran, so no row exists.
        QCOMPARE(SqlTest::number(db(), QStringLiteral("SELECT COUNT(*) FROM Password")), 0);
        QVERIFY(form.isEnabled());
    }
};

// QTEST_MAIN supplies main(), and the moc include is needed because this Q_OBJECT class is defined
// in a .cpp file.
QTEST_MAIN(TestConfigPassword)
#include "tst_configpassword.moc"
