/*
 * Tests EmailForm and EmailStore on a RuntimeFixture database, with outgoing mail sent to an
 * SmtpSink on a local port through Mail settings written in init. Message boxes are answered Yes
 * and recorded. Each check row fills the four fields and presses OK, expecting either one box that
 * names the first failed check or a stored row. The last test stores an e-mail, makes a macro
 * whose single line sends it, edits the e-mail and runs the macro, so the sink receives the edited
 * subject.
 */
#include "emailform.h"
#include "emailstore.h"
#include "macroemailer.h"
#include "macrosaver.h"
#include "messageboxrecorder.h"
#include "runtimefixture.h"
#include "smtpsink.h"
#include "taggedcommand.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The e-mail editor: the checks in their order, recipients checked as addresses, a duplicate name
// refused, an overwrite in place, a delete that asks and says which lines send the e-mail; and a
// macro's e-mail line that sends what the editor last stored to a local SMTP server.
class TestEmails : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void checks_data();
    void checks();
    void editedEmailReachesTheServer();
    void typedMessageIsStoredAsTyped();

private:
    // The fixture's database, used by the form's services and by the checks alike.
    QSqlDatabase db() { return f->db().db(); }
    int count(const QString &sql)
    {
        QSqlQuery q(db());
        // Gives -1 when the query fails or returns no row, and otherwise the first column of the
        // first row; it is also used to read a single Email_ID.
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
    void fill(const QString &name, const QString &recipients, const QString &subject, const QString &message)
    {
        // Fills every field directly, without keystrokes.
        m_form->emailcombo->setEditText(name);
        m_form->RecipientTextbox->setText(recipients);
        m_form->subjecttextbox->setText(subject);
        m_form->Messagetextbox->setPlainText(message);
    }

    std::unique_ptr<RuntimeFixture> f;
    std::unique_ptr<SmtpSink> sink;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<EmailForm> m_form;
};

void TestEmails::init()
{
    f = std::make_unique<RuntimeFixture>();
    QVERIFY2(f->isValid(), qPrintable(f->error()));
    sink = std::make_unique<SmtpSink>();
    QVERIFY(sink->isListening());
    // Earlier Mail settings are removed first so only the values below apply; the sink takes plain
    // SMTP, so TLS is off.
    QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
    store.remove(QStringLiteral("Mail"));
    store.beginGroup(QStringLiteral("Mail"));
    store.setValue(QStringLiteral("Server"), sink->address());
    store.setValue(QStringLiteral("Port"), sink->port());
    store.setValue(QStringLiteral("TlsMode"), QStringLiteral("none"));
    store.setValue(QStringLiteral("Sender"), QStringLiteral("vantorel@site.example"));
    m_boxes = std::make_unique<MessageBoxRecorder>(QMessageBox::Yes);
    // The second service is left empty.
    m_form = std::make_unique<EmailForm>(EmailForm::Services{[this] { return db(); }, {}}, nullptr);
    m_form->Form_Load();
    // Message is a placeholder: it is shown in the empty box and is not part of its text.
    QCOMPARE(m_form->Messagetextbox->placeholderText(), QStringLiteral("Message"));
}

void TestEmails::cleanup()
{
    m_form.reset();
    m_boxes.reset();
    sink.reset();
    f.reset();
    // The Mail group is removed so that no test's server address stays in the settings.
    QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")).remove(QStringLiteral("Mail"));
}

void TestEmails::checks_data()
{
    QTest::addColumn<QStringList>("fields"); // name, recipients, subject, message
    QTest::addColumn<QString>("message");
    // With every field empty only the name is reported, so the checks stop at the first failure.
    QTest::newRow("everything empty: the name first")
        << QStringList{"", "", "", ""}
        << "you need to have an name to refer to this email before you can save it";
    QTest::newRow("blank recipients")
        << QStringList{"Night", "   ", "S", "M"} << "you need to include someone to send the email to";
    // Recipients are split at ; and each part is checked, and the part that fails is quoted in the
    // message.
    QTest::newRow("a recipient that is no address")
        << QStringList{"Night", "ops@site.example; guard at gate", "S", "M"}
        << "\"guard at gate\" is not an e-mail address";
    // Blanks alone count as no subject, and blanks with a newline count as no message.
    QTest::newRow("a subject of blanks")
        << QStringList{"Night", "ops@site.example", "   ", "M"} << "please enter a subject for the message";
    QTest::newRow("no message") << QStringList{"Night", "ops@site.example", "S", " \n "}
                                << "You have not entered a message";
    // Alarm is stored first in checks, and ALARM is refused against it, so the name check ignores
    // case.
    QTest::newRow("a name already stored")
        << QStringList{"ALARM", "ops@site.example", "S", "M"} << "An email called \"ALARM\" is already saved";
    // Comma-separated recipients and the Name <address> form are accepted, and the subject is
    // stored with its blanks.
    QTest::newRow("stored, blanks kept")
        << QStringList{"Night", "ops@site.example, Guard <guard@site.example>", " S ", "M"} << "";
}

void TestEmails::checks()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, message);
    QString why;
    QCOMPARE(EmailStore(db()).save({0, QStringLiteral("Alarm"), QStringLiteral("a@b.example"),
                                    QStringLiteral("s"), QStringLiteral("m")},
                                   &why),
             EmailStore::Outcome::Saved);
    m_form->Form_Load();
    fill(fields[0], fields[1], fields[2], fields[3]);
    m_form->OkButton_Click();
    if (message.isEmpty()) {
        QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join(QLatin1Char('\n'))));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Emails WHERE Subject = ' S '")), 1);
        QCOMPARE(m_form->emailcombo->currentText(), QString()); // the window is emptied
        return;
    }
    QCOMPARE(m_boxes->texts().size(), 1);
    QVERIFY2(m_boxes->texts().first().contains(message), qPrintable(m_boxes->texts().first()));
    // Only the Alarm row set up above.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Emails")), 1);
    QCOMPARE(m_form->RecipientTextbox->text(), fields[1]); // the window keeps what was typed
}

void TestEmails::typedMessageIsStoredAsTyped()
{
    // As an operator fills a new window: "Message" labels the empty box and is no part of the text.
    m_form->emailcombo->setEditText(QStringLiteral("Lights left on"));
    m_form->RecipientTextbox->setText(QStringLiteral("ops@site.example"));
    m_form->subjecttextbox->setText(QStringLiteral("Hall"));
    // keyClicks types into the box as an operator would, so the placeholder is shown first and
    // never enters the stored text.
    QTest::keyClicks(m_form->Messagetextbox, QStringLiteral("The hall lights are on."));
    m_form->OkButton_Click();
    QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join(QLatin1Char('\n'))));
    QSqlQuery q(db());
    QVERIFY(q.exec(QStringLiteral("SELECT Message FROM Emails WHERE EmailName = 'Lights left on'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("The hall lights are on."));
}

void TestEmails::editedEmailReachesTheServer()
{
    fill(QStringLiteral("Night report"), QStringLiteral("ops@site.example"), QStringLiteral("All quiet"),
         QStringLiteral("Nothing to report"));
    m_form->OkButton_Click();
    QVERIFY(m_boxes->texts().isEmpty());
    // It is the only row, so this is the new e-mail's key.
    const int id = count(QStringLiteral("SELECT Email_ID FROM Emails"));
    // A macro with one line that sends the e-mail by its key.
    QVERIFY(MacroSaver::SaveMacro(db(), QStringLiteral("Report"),
                                  {{QString(), TaggedCommand::email(id), QString(), 0}})
                .ok);
    // Report is enabled directly in the table before it is run.
    QVERIFY(QSqlQuery(db()).exec(QStringLiteral("UPDATE Macros SET Enabled = 1")));

    // Picked from the list and changed: the macro's next run sends the new text.
    m_form->emailcombo->setCurrentIndex(0);
    // Clicking the chosen entry loads its stored fields into the window.
    m_form->emailcombo_Click();
    QCOMPARE(m_form->subjecttextbox->text(), QStringLiteral("All quiet"));
    if (qEnvironmentVariableIsSet("MACROFORM_SCREENSHOT")) // a picture of the window for a look
        m_form->grab().save(qEnvironmentVariable("MACROFORM_SCREENSHOT")
                                .replace(QStringLiteral(".png"), QStringLiteral("-email.png")));
    m_form->subjecttextbox->setText(QStringLiteral("Door left open"));
    // Saved in place: there is still one row, and the macro line still finds it.
    m_form->OkButton_Click();
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Emails")), 1);
    f->runtime().RunMacro(QStringLiteral("Report"));
    // The sink is polled, with the event loop running, for up to 20 s.
    QTRY_COMPARE_WITH_TIMEOUT(sink->mails().size(), 1, 20000);
    QVERIFY(sink->mails().first().data.contains("Subject: Door left open"));
    // The envelope recipient is the address in angle brackets.
    QCOMPARE(sink->mails().first().recipients, QList<QByteArray>{"<ops@site.example>"});

    // Delete asks first and says that a macro line sends it.
    m_form->emailcombo->setCurrentIndex(0);
    // m_boxes answers Yes, so after the one box the e-mail is deleted even though a macro line
    // sends it.
    m_form->Deletebutton_Click();
    QCOMPARE(m_boxes->texts().size(), 1);
    QVERIFY2(m_boxes->texts().first().contains(QStringLiteral("sent by 1 macro line(s)")),
             qPrintable(m_boxes->texts().first()));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Emails")), 0);
}

QTEST_MAIN(TestEmails)
#include "tst_emails.moc"
