#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// One unread text message as the GSM modem reports it when asked to read a SIM position
// (+CMGR: "REC UNREAD","<number>",...<line feed><text>).
struct SmsMessage
{
    QString PhoneNumber; // as the modem gives it, a leading "+" included
    QString text;        // everything behind the header line; empty for an empty message

    // The message in a modem's answer; nothing when the answer holds no unread message.
    // readToo: a message the modem already shows as read counts too (one the listing named).
    static std::optional<SmsMessage> fromReport(const QString &received, bool readToo = false);
    // The text's first line (up to the first carriage return or line feed).
    QString firstLine() const;
};

Q_DECLARE_METATYPE(SmsMessage)
