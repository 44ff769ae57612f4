#pragma once

#include <QString>

// The check of a server address as the Comms page and vantorel-sitecomms take it: four dotted
// numbers, the first and last from 1 to 254, the middle two from 0 to 254. Parts after the fourth
// are ignored, missing parts count as 0, and each part's value is the number its text starts with.
class IpQuad
{
public:
    struct Result
    {
        bool valid = false;
        QString normalised; // the four values joined with "." (010.0.0.5 gives 10.0.0.5)
    };

    static Result check(const QString &text);

    // The stricter check of a local bind address: exactly four decimal numbers from 0 to 255
    // joined by ".", blanks around them allowed and nothing else; normalised as check() does.
    static Result checkAddress(const QString &text);

    // The message for an address that fails the check.
    static const QString InvalidMessage;
};
