/*
 * Checks the macro e-mail path end to end and piece by piece. Each test gets a fresh
 * RuntimeFixture, an SmtpSink that demands a fixed password, a password file only its owner can
 * read, mail settings that point at the sink, and one stored e-mail row. Tests either start a send
 * through the runtime's emailer and inspect what the sink received and what monitor lines the
 * fixture collected, or call SmtpMailer's static helpers directly. A process-wide message handler
 * records every log message, so cleanup can check that neither monitor lines nor logs contain the
 * password.
 */
#include "runtimefixture.h"
#include "smtpmailer.h"
#include "smtpsink.h"

#include <QFile>
#include <thread>
#include <QMutex>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The sink demands this password and the password file holds it; cleanup searches all output for
// it.
const QByteArray Password = "s3cr3t-Pa55";

// Every message the program logs while a test runs, from any thread.
QMutex logMutex;
QStringList logged;
// The handler that was active before this test case; every message is passed on to it, so normal
// test output still appears.
QtMessageHandler previousHandler = nullptr;
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        // The lock is released before forwarding, so the previous handler never runs while
        // logMutex is held.
        QMutexLocker lock(&logMutex);
        logged.append(text);
    }
    previousHandler(type, context, text);
}

} // namespace

// Macro e-mail: the stored message goes to the mail server of the settings over SMTP (a sink on
// loopback here); failures become "Warning **" monitor lines; the password is never repeated.
class TestMacroEmail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void sendsTheStoredEmail();
    void failuresAreWarnings_data();
    void failuresAreWarnings();
    void unknownNameSendsNothing();
    void emailLineOfARunningMacro();
    void attachmentsAndAnEncodedNameReachTheServer();
    void headersStayOnOneLine();
    void displayNamesAreEncodedAlone_data();
    void displayNamesAreEncodedAlone();
    void envelopeRecipients_data();
    void envelopeRecipients();

private:
    void writeSettings(const QVariantMap &values);
    void checkPasswordNotRepeated();

    // Recreated in init and destroyed in cleanup, so each test function and each data row starts
    // on a fresh runtime and database.
    std::unique_ptr<RuntimeFixture> f;
    // A test may reset this to close its port, so later code in that test checks it for null.
    std::unique_ptr<SmtpSink> sink;
    // Lives as long as the test object, so the password file path stays valid for every test.
    QTemporaryDir m_dir;
    QString m_passwordFile;
};

void TestMacroEmail::initTestCase()
{
    // Installed once for the whole test case and restored in cleanupTestCase.
    previousHandler = qInstallMessageHandler(recordMessage);
    m_passwordFile = m_dir.filePath(QStringLiteral("smtp-password"));
}

void TestMacroEmail::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
}

void TestMacroEmail::init()
{
    f = std::make_unique<RuntimeFixture>();
    QVERIFY2(f->isValid(), qPrintable(f->error()));
    sink = std::make_unique<SmtpSink>();
    QVERIFY(sink->isListening());
    // The sink accepts only this password, so a login with anything else fails.
    sink->requirePassword(Password);

    QFile file(m_passwordFile);
    // Rewritten for every test with a trailing newline. The send test compares the exact password
    // the sink received, which shows the mailer drops that newline.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Password + "\n");
    file.close();
    // Owner-only access matters here. The mailer refuses a file that others can read, as the
    // "mode" row of failuresAreWarnings shows. That row widens the permissions, so they are reset
    // for every test.
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Replaces the whole Mail group, so settings that an earlier failure row removed or changed do
    // not carry over.
    writeSettings({{"Server", sink->address()},
                   {"Port", sink->port()},
                   {"TlsMode", "none"},
                   {"Sender", "vantorel@site.example"},
                   {"Login", "facility"},
                   {"PasswordFile", m_passwordFile}});
    // The recipients mix a bare address and a named one, split by a semicolon. The body holds a
    // line of just "." and one starting with "..". SMTP's end-of-data marking treats such lines
    // specially.
    QVERIFY(f->exec(
        QStringLiteral("INSERT INTO Emails (EmailName, Receipients, Subject, Message) VALUES (?, ?, ?, ?)"),
        {"Alarm", "ops@site.example; Night Guard <guard@site.example>", "Fire alarm in Hall",
         "Line one\nLine two\n.\n..end"}));
    // Cleared last, so setup messages are not searched; only what the test itself logs is.
    QMutexLocker lock(&logMutex);
    logged.clear();
}

void TestMacroEmail::cleanup()
{
    // Runs before the fixture is reset, since it reads the fixture's monitor lines.
    checkPasswordNotRepeated();
    sink.reset();
    f.reset();
}

void TestMacroEmail::writeSettings(const QVariantMap &values)
{
    // QSettings writes the values out no later than when store is destroyed at the end of this
    // function.
    QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
    store.remove(QStringLiteral("Mail"));
    store.beginGroup(QStringLiteral("Mail"));
    for (auto it = values.begin(); it != values.end(); ++it)
        store.setValue(it.key(), it.value());
}

void TestMacroEmail::checkPasswordNotRepeated()
{
    // Without a fixture there are no lines to search.
    if (!f)
        return;
    // QVERIFY2 returns from this helper on the first hit, but the failure is still recorded
    // against the current test.
    for (const QString &line : std::as_const(f->lines))
        QVERIFY2(!line.contains(QString::fromLatin1(Password)), qPrintable(line));
    QMutexLocker lock(&logMutex);
    for (const QString &message : std::as_const(logged))
        QVERIFY2(!message.contains(QString::fromLatin1(Password)), qPrintable(message));
}

void TestMacroEmail::sendsTheStoredEmail()
{
    // Argument 1 of finished is the success flag. The spy exists before the send starts, so a fast
    // finish is not missed.
    QSignalSpy finished(&f->runtime().emailer(), &MacroEmailer::finished);
    // The name is lower case while the row is stored as "Alarm", so the lookup must ignore letter
    // case.
    f->runtime().emailthis(QStringLiteral("alarm"));
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.first().at(1).toBool(), true);
    // A successful send writes no monitor line.
    QVERIFY(f->lines.isEmpty());

    QCOMPARE(sink->mails().size(), 1);
    const SmtpSink::Mail mail = sink->mails().first();
    QCOMPARE(mail.login, QByteArray("facility"));
    QCOMPARE(mail.password, Password);
    QCOMPARE(mail.from, QByteArray("<vantorel@site.example>"));
    // The envelope holds only the addresses, in the order of the To text and each in angle
    // brackets, while the To header below keeps the text as stored.
    QCOMPARE(mail.recipients, (QList<QByteArray>{"<ops@site.example>", "<guard@site.example>"}));
    const qsizetype split = mail.data.indexOf("\r\n\r\n");
    QVERIFY(split > 0);
    // Splitting on LF leaves each header's CR at its end, hence the "\r" in the expected entries.
    const QList<QByteArray> headers = mail.data.left(split).split('\n');
    QVERIFY(headers.contains("To: ops@site.example; Night Guard <guard@site.example>\r"));
    QVERIFY(headers.contains("Subject: Fire alarm in Hall\r"));
    QVERIFY(headers.contains("From: vantorel@site.example\r"));
    // The body is libcurl's MIME part, base64: no line of it can end the message.
    const QByteArray partStart = "Content-Transfer-Encoding: base64\r\n\r\n";
    const qsizetype body = mail.data.indexOf(partStart);
    QVERIFY2(body > split, mail.data.constData());
    const QByteArray encoded = mail.data.mid(body + partStart.size());
    // The body's LF line ends come back as CRLF, so "Line one\nLine two" decodes to "Line
    // one\r\nLine two". The base64 text runs up to the next MIME boundary line.
    QCOMPARE(QByteArray::fromBase64(encoded.left(encoded.indexOf("\r\n--"))),
             QByteArray("Line one\r\nLine two\r\n.\r\n..end"));
    QVERIFY(mail.data.contains("Content-Type: text/plain; charset=UTF-8"));
}

void TestMacroEmail::failuresAreWarnings_data()
{
    // An empty reason accepts any text after the fixed warning prefix, since every string contains
    // the empty string.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");

    QTest::newRow("recipient refused") << "refuse"
                                       << "";
    QTest::newRow("login refused") << "password"
                                   << "";
    QTest::newRow("nothing listens") << "port"
                                     << "";
    QTest::newRow("password file readable by others") << "mode"
                                                      << "chmod 600";
    QTest::newRow("password file missing") << "missing"
                                           << "does not exist";
    QTest::newRow("no server") << "server"
                               << "no mail server is set";
    QTest::newRow("no sender") << "sender"
                               << "no sender address is set";
}

void TestMacroEmail::failuresAreWarnings()
{
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    // Each row breaks one thing on top of the good setup from init, either in the sink or in the
    // stored settings.
    QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
    store.beginGroup(QStringLiteral("Mail"));
    if (failure == QLatin1String("refuse")) {
        sink->refuseRecipient("guard@site.example");
    } else if (failure == QLatin1String("password")) {
        sink->requirePassword("another");
    } else if (failure == QLatin1String("port")) {
        // The port is saved, the sink destroyed and the port written back, so the mailer connects
        // to a port nobody listens on.
        const quint16 port = sink->port();
        sink.reset(); // nothing listens there any more
        store.setValue(QStringLiteral("Port"), port);
    } else if (failure == QLatin1String("mode")) {
        // Adds read access for group and others, which the mailer must reject.
        QVERIFY(QFile::setPermissions(m_passwordFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ReadGroup | QFileDevice::ReadOther));
    } else if (failure == QLatin1String("missing")) {
        store.setValue(QStringLiteral("PasswordFile"), m_passwordFile + QStringLiteral(".gone"));
    } else if (failure == QLatin1String("server")) {
        store.remove(QStringLiteral("Server"));
    } else if (failure == QLatin1String("sender")) {
        store.remove(QStringLiteral("Sender"));
    }
    // Written out before the send, so the mailer reads the broken settings.
    store.sync();

    f->runtime().emailthis(QStringLiteral("Alarm"));
    // Exactly one line is expected: the failure is reported once and nothing else is written.
    QTRY_COMPARE_WITH_TIMEOUT(f->lines.size(), 1, 20000);
    const QString line = f->lines.first();
    QVERIFY2(line.startsWith(QLatin1String("Warning **||The e-mail 'Alarm' was not sent: ")),
             qPrintable(line));
    QVERIFY2(line.contains(reason), qPrintable(line));
    // No send may stay counted as in progress after a failure.
    QCOMPARE(f->runtime().emailer().sendsInProgress(), 0);
    // The sink is null in the "port" row.
    if (sink)
        QVERIFY(sink->mails().isEmpty());
}

void TestMacroEmail::unknownNameSendsNothing()
{
    // No stored e-mail has this name. Both checks run straight after the call, so the miss is
    // settled inside emailthis without starting a send.
    f->runtime().emailthis(QStringLiteral("Nobody"));
    QCOMPARE(f->runtime().emailer().sendsInProgress(), 0);
    QVERIFY(f->lines.isEmpty());
}

void TestMacroEmail::emailLineOfARunningMacro()
{
    MacroFixture::Line mailLine;
    mailLine.emailName = QStringLiteral("Alarm");
    QVERIFY(f->exec(QStringLiteral("INSERT INTO Macros (Macro, Enabled) VALUES ('Raise alarm', 1)")));
    // The fixture's own e-mail rows carry only a name; this macro's line names the full one.
    QVERIFY(f->exec(
        QStringLiteral("INSERT INTO MacrosDetails (Macro_ID, Email_ID, Delay) SELECT Macro_ID, "
                       "(SELECT MIN(Email_ID) FROM Emails), 0 FROM Macros WHERE Macro = 'Raise alarm'")));
    f->runtime().RunMacro(QStringLiteral("Raise alarm"));
    QTRY_COMPARE_WITH_TIMEOUT(sink->mails().size(), 1, 20000);
    QTRY_VERIFY(f->lines.contains(QStringLiteral("System|Raise alarm|Macro Ended !")));
    // The Subject shows that the macro line sent the stored row through the same sink as a direct
    // send.
    QVERIFY(sink->mails().first().data.contains("Subject: Fire alarm in Hall"));
}

// A report's files go as MIME parts of their own; a recipient's accented name is encoded alone.
void TestMacroEmail::attachmentsAndAnEncodedNameReachTheServer()
{
    // The settings come from what init wrote, so the mailer talks to this test's sink.
    MailSettings settings = MailSettings::load();
    MailMessage message{QString::fromUtf8("Jürgen Müller <jm@example.org>"), QStringLiteral("Roll call"),
                        QStringLiteral("Attached."),
                        {{QStringLiteral("rollcall.txt"), QByteArray("area 1 ok\r\n")}}};
    // Never set, so the send runs to completion.
    std::atomic<bool> abort = false;
    QString error;
    bool sent = false;
    // The sink serves on a thread of its own, so this thread may simply wait for the mailer.
    std::thread worker([&] { sent = SmtpMailer::send(settings, Password, message, abort, &error); });
    worker.join();
    QCOMPARE(sink->mails().size(), 1);
    QVERIFY2(sent, qPrintable(error));
    const SmtpSink::Mail mail = sink->mails().first();
    // The envelope drops the display name and keeps only the bracketed address.
    QCOMPARE(mail.recipients, QList<QByteArray>{"<jm@example.org>"});
    // Only the name is inside the encoded word; the address follows it in plain text.
    QVERIFY2(mail.data.contains("To: =?UTF-8?B?" + QStringLiteral("Jürgen Müller").toUtf8().toBase64() +
                                "?= <jm@example.org>\r\n"),
             mail.data.constData());
    QVERIFY(mail.data.contains("filename=\"rollcall.txt\""));
    QVERIFY(mail.data.contains(QByteArray("area 1 ok\r\n").toBase64()));
}

void TestMacroEmail::headersStayOnOneLine()
{
    // The fields follow MailMessage's order: recipient text, subject and body. A fixed date keeps
    // the output the same on every run.
    const QList<QByteArray> headers =
        SmtpMailer::headers(QStringLiteral("a@b.example"),
                            {QStringLiteral("x@y.example\r\nBcc: all@y.example"),
                             QStringLiteral("Hi\r\nBcc: all@y.example"), QStringLiteral("body")},
                            QDateTime(QDate(2026, 3, 1), QTime(9, 7, 3)));
    // Every embedded CR and LF must be gone from every header, so no extra Bcc header can appear.
    for (const QByteArray &header : headers)
        QVERIFY2(!header.contains('\r') && !header.contains('\n'), header.constData());
    // The CR LF pair in the subject comes out as a single space.
    QVERIFY(headers.contains("Subject: Hi Bcc: all@y.example"));

    const QList<QByteArray> encoded = SmtpMailer::headers(
        QStringLiteral("a@b.example"), {QStringLiteral("x@y.example"), QStringLiteral("Störung"), {}},
        QDateTime::currentDateTime());
    // A non-ASCII subject becomes one UTF-8 base64 encoded word; the body here is empty.
    QVERIFY(encoded.contains("Subject: =?UTF-8?B?" + QStringLiteral("Störung").toUtf8().toBase64() + "?="));
}

// Only a display name is encoded; the address stays outside the encoded word, as mail servers
// and programs must read it.
void TestMacroEmail::displayNamesAreEncodedAlone_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("header");
    // Builds the expected encoded word from the name's bytes as written in this source file.
    const auto word = [](const char *name) {
        return QByteArray("=?UTF-8?B?") + QByteArray(name).toBase64() + "?=";
    };
    // Text that is all ASCII comes back unchanged.
    QTest::newRow("plain ASCII as it is")
        << "Ops <ops@x.example>; guard@x.example" << QByteArray("Ops <ops@x.example>; guard@x.example");
    QTest::newRow("accented name") << QString::fromUtf8("Jürgen Müller <jm@example.org>")
                                   << word("Jürgen Müller") + " <jm@example.org>";
    // The quotes go, and the comma inside them stays part of the name instead of acting as a
    // separator.
    QTest::newRow("quoted name with a comma")
        << QString::fromUtf8("\"Müller, Jürgen\" <jm@example.org>, ops@x.example")
        << word("Müller, Jürgen") + " <jm@example.org>, ops@x.example";
    // Only the non-ASCII name is encoded; the semicolon with no space after it is kept as it is.
    QTest::newRow("two names") << QString::fromUtf8("Zoë <z@x.example>;Ana <a@x.example>")
                               << word("Zoë") + " <z@x.example>;Ana <a@x.example>";
}

void TestMacroEmail::displayNamesAreEncodedAlone()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, header);
    QCOMPARE(SmtpMailer::addressHeader(text), header);
}

void TestMacroEmail::envelopeRecipients_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("addresses");

    QTest::newRow("one") << "ops@site.example" << QStringList{"ops@site.example"};
    // Both separators split, spaces around the addresses go, and the empty piece after the last
    // semicolon is dropped.
    QTest::newRow("semicolons and commas") << " a@x.example;b@x.example , c@x.example;"
                                           << QStringList{"a@x.example", "b@x.example", "c@x.example"};
    QTest::newRow("names") << "Ops <ops@x.example>; Guard <guard@x.example>"
                           << QStringList{"ops@x.example", "guard@x.example"};
    // A comma inside quotes does not split.
    QTest::newRow("quoted name with a comma") << "\"Guard, Night\" <guard@x.example>, ops@x.example"
                                              << QStringList{"guard@x.example", "ops@x.example"};
    // Empty text gives an empty list.
    QTest::newRow("empty") << "" << QStringList{};
}

void TestMacroEmail::envelopeRecipients()
{
    QFETCH(QString, text);
    QFETCH(QStringList, addresses);
    QCOMPARE(SmtpMailer::envelopeRecipients(text), addresses);
}

QTEST_GUILESS_MAIN(TestMacroEmail)
#include "tst_macroemail.moc"
