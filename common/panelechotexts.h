#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The texts light panels pass to one another through the server's ECHO field when a screen saver
// starts: the power-save question and the objection, each followed by the area in at least three
// digits and one blank ("BEAMTILE:CANIPOWERSAVE?007 "). They are the only texts the server relays
// through ECHO: anything else could pose as a bus relay or a server reply to every client.
namespace PanelEchoTexts {

inline constexpr char Question[] = "BEAMTILE:CANIPOWERSAVE?";
inline constexpr char Objection[] = "BEAMTILE:DONOTPOWERSAVE";
// Areas are at most 255, but a panel writes "at least three" digits: five leave room and a bound.
inline constexpr int MinAreaDigits = 3;
inline constexpr int MaxAreaDigits = 5;
inline constexpr int MaxTrailingBlanks = 4;

// The ECHO value of a question or an objection for area.
inline QByteArray question(int area)
{
    return QByteArray(Question) + QByteArray::number(area).rightJustified(MinAreaDigits, '0') + ' ';
}
inline QByteArray objection(int area)
{
    return QByteArray(Objection) + QByteArray::number(area).rightJustified(MinAreaDigits, '0') + ' ';
}

// True for a question or an objection: the prefix, three to five digits, then one to four blanks
// (the panel writes one).
inline bool isPowerSaveText(QByteArrayView text)
{
    QByteArrayView rest;
    if (text.startsWith(QByteArrayView(Question)))
        rest = text.sliced(sizeof(Question) - 1);
    else if (text.startsWith(QByteArrayView(Objection)))
        rest = text.sliced(sizeof(Objection) - 1);
    else
        return false;
    qsizetype digits = 0;
    while (digits < rest.size() && rest.at(digits) >= '0' && rest.at(digits) <= '9')
        ++digits;
    const qsizetype blanks = rest.size() - digits;
    if (digits < MinAreaDigits || digits > MaxAreaDigits || blanks < 1 || blanks > MaxTrailingBlanks)
        return false;
    for (qsizetype i = digits; i < rest.size(); ++i) {
        if (rest.at(i) != ' ')
            return false;
    }
    return true;
}

} // namespace PanelEchoTexts
