#pragma once

#include "busfault.h"

#include <QByteArray>
#include <QString>

// One line of the simulator's control channel, parsed:
//   inject <packet text>      a packet heard on the bus (7 bytes get their checksum, 8 must hold it)
//   inject-raw <hex bytes>    any bytes, unchecked
//   fault none|noecho|split [ms]|merge|badchecksum|delay <ms>
//   preset <area>             the area's current preset
//   level <area> <channel>    the channel's level byte
//   quit
class ControlCommand
{
public:
    enum Kind
    {
        Invalid,
        Inject,
        InjectRaw,
        Fault,
        Preset,
        Level,
        Quit
    };

    Kind kind = Invalid;
    QString error; // why an Invalid line was refused
    QByteArray bytes;
    BusFault fault;
    int area = 0;
    int channel = 0;

    static ControlCommand parse(const QString &line);
};
