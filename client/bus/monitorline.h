#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// One line of the monitor log: the nine texts every writer passes to MonitorAdditem.
struct MonitorLine
{
    QString origin;
    QString hexstring; // packet text
    QString macro;
    QString timeDateStamp;
    QString comments;
    QString area;
    QString preset;
    QString channel;
    QString channelLevel; // percent

    // The moment timeDateStamp names; invalid when the text is no date. Read by normalise().
    QDateTime moment;

    // Blanks what cannot be shown: a preset of 0 or above 96, a channel of 0 or above 255,
    // the area when neither preset nor channel is left, and the level when no channel is left.
    // Reads the date and time text once for the display and the log.
    void normalise();

    // The date and time for the log: ISO 8601, so that readers can select a time range;
    // a text that is no date is kept as it came.
    QString stampForLog() const;
};

// Where an engine class without widgets hands its monitor lines (the monitor window's
// MonitorAdditem, in the client).
using MonitorSink = std::function<void(const MonitorLine &)>;
