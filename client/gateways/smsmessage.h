#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// One unread text message as the GSM modem reports it when asked to read a SIM position
// (+CMGR: "REC UNREAD","<number>",...<line feed><text>).
struct SmsMessage
{
    QString PhoneNumber; // as the modem gives it, a leading "+" included
    QString text;        // everything behind the header line, the modem's trailing lines included

    // The message in a modem's answer; nothing when the answer holds no unread message.
    static std::optional<SmsMessage> fromReport(const QString &received);
    // The text's first line (up to the first carriage return or line feed).
    QString firstLine() const;
};

Q_DECLARE_METATYPE(SmsMessage)
