/*
 * Connects the modem link, the command language and the SMS window. The constructor wires the
 * link's monitor lines, messages and search results to this object, and start creates the window
 * once and begins the modem search. Each received message is checked against the allow-list before
 * its command runs, and its replies go back through the link. The window is held by a QPointer, so
 * once it closes and deletes itself, the next start builds a new one.
 */
#include "smsgateway.h"

#include "gprsform.h"
#include "smsallowlist.h"

#include <QLabel>

SmsGateway::SmsGateway(SmsCommandLanguage::Services services, std::function<QStringList()> candidates,
                       QWidget *owner)
    : QObject(owner), m_language(std::move(services)), m_owner(owner)
{
    m_link.setCandidates(std::move(candidates));
    connect(&m_link, &SmsModemLink::monitorLine, this, &SmsGateway::monitorLine);
    connect(&m_link, &SmsModemLink::messageReceived, this, &SmsGateway::received);
    connect(&m_link, &SmsModemLink::found, this, [this](const QString &port) {
        // The window may not exist yet or may already be closed.
        if (m_window)
            m_window->CommsDialogLabel->setText(QStringLiteral("Comms Diag on Port ") + port);
        emit monitorLine(QStringLiteral("SMS"), QStringLiteral("SMS modem found on ") + port);
    });
    connect(&m_link, &SmsModemLink::notFound, this, [this] {
        emit monitorLine(QStringLiteral("Warning **"),
                         QStringLiteral("No SMS modem answered on the serial ports; SMS control is off until "
                                        "Vantorel is started again"));
        // Giving up on the modem also closes the window.
        stop();
    });
}

SmsGateway::~SmsGateway() = default;

GPRSForm *SmsGateway::window() const
{
    return m_window;
}

void SmsGateway::start()
{
    if (!m_window) {
        m_window = new GPRSForm(m_owner);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        // These are connected with the window as context, so they end when the window is deleted.
        connect(&m_link, &SmsModemLink::dialogue, m_window, &GPRSForm::AddtoCommsList);
        connect(&m_link, &SmsModemLink::systemTalk, m_window,
                [this](const QString &text) { m_window->SystemTalkLabel->setText(text); });
        // The window's stop request only halts the link, and the window stays open.
        connect(m_window, &GPRSForm::stopRequested, this, [this] { m_link.stop(); });
    }
    m_window->show();
    m_link.start();
}

void SmsGateway::stop()
{
    m_link.stop();
    if (m_window)
        m_window->close();
}

void SmsGateway::received(const SmsMessage &message)
{
    // Shown in the window before the sender check, so refused messages appear there too.
    if (m_window)
        m_window->showMessage(message.PhoneNumber, message.text);
    // The list is read afresh from the settings for each message, so a change applies at once.
    if (!SmsAllowList::fromSettings().allows(message.PhoneNumber)) {
        // Deleted from the SIM all the same, and never answered.
        emit monitorLine(
            QStringLiteral("Warning **"),
            QStringLiteral("SMS from %1 ignored: the number is not allowed to command the building")
                .arg(message.PhoneNumber));
        return;
    }
    emit monitorLine(
        QStringLiteral("SMS"),
        QStringLiteral("SMS from %1: %2").arg(message.PhoneNumber, message.firstLine().trimmed()));
    m_link.send(m_language.handle(message));
}
