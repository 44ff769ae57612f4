#pragma once

#include "smscommandlanguage.h"
#include "smsmodemlink.h"

#include <QObject>
#include <QPointer>

class GPRSForm;

// SMS control of the running client: the modem link, the command language and the
// "SMS Communications" window. Started once at start-up when "Enable SMS" is on. A message is acted
// on only when its sender is on the SMS allow-list; every other one is logged and deleted
// unanswered.
class SmsGateway : public QObject
{
    Q_OBJECT
public:
    // `candidates` gives the ports to look for the modem on; `owner` owns the window.
    SmsGateway(SmsCommandLanguage::Services services, std::function<QStringList()> candidates,
               QWidget *owner);
    ~SmsGateway() override;

    // Shows the window and looks for the modem.
    void start();
    // Ends SMS control (the window closed by the operator, or the client shutting down).
    void stop();

    GPRSForm *window() const;
    SmsModemLink &link() { return m_link; }

signals:
    void monitorLine(const QString &origin, const QString &comment);

private:
    void received(const SmsMessage &message);

    SmsCommandLanguage m_language;
    SmsModemLink m_link;
    QWidget *m_owner;
    QPointer<GPRSForm> m_window;
};
