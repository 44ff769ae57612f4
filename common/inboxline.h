#pragma once

#include <QDateTime>
#include <QString>

// The common form of every received packet, serial or relayed:
// packet text (with its trailing blank), " D:", the receiving PC's date and time, "O:", origin.
struct InboxLine
{
    QString packetText; // as received; the parser keeps it untrimmed
    QString dateTime;   // the date and time as text
    QString origin;     // "Comms", "VantorelServer"

    static inline const QString OriginComms = QStringLiteral("Comms");
    static inline const QString OriginServer = QStringLiteral("VantorelServer");

    QString toString() const;
    // A line written with the current regional date and time.
    static QString make(const QString &packetText, const QDateTime &moment, const QString &origin);
    // Splits a line at the last " D:" and the "O:" after it. Returns false when either is missing.
    static bool parse(const QString &line, InboxLine &out);
    // The packet text without trailing blanks: the form compared and logged.
    QString trimmedPacketText() const;
};
