#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// One message between a host program (the client) and the watchdog program, which talk over a
// local socket. A message is one line of text: a word, and for some words one argument after a
// blank (a number, or percent-encoded text). The host sends the six methods of the watchdog object
// and Release, the orderly end of its object; the watchdog answers every method with OK or ERR.
class WatchDogMessage
{
public:
    // Longer lines are not messages: nothing the protocol carries comes near it.
    static constexpr int MaxLineLength = 1024;

    enum class Kind
    {
        // Host to watchdog, the object's methods.
        RebootPC,              // bool UseForce (0 or 1)
        WatchDogPulse,         // none
        TimeOut,               // 32-bit TimeInterval in ms
        SetHostName,           // text
        SetUserWarningTimeout, // 16-bit seconds
        CloseMe,               // none
                 // Host to watchdog: the host lets go of its object; no restart follows.
        Release,
        // Watchdog to host: the method named in the argument succeeded or failed (the text after it).
        Ok,
        Error,
    };

    WatchDogMessage() = default;
    WatchDogMessage(Kind kind, QString argument = {}) : m_kind(kind), m_argument(std::move(argument)) {}

    Kind kind() const { return m_kind; }
    const QString &argument() const { return m_argument; }
    // For Error: the method it answers and the reason.
    QString errorMethod() const;
    QString errorReason() const;

    static WatchDogMessage error(const QString &method, const QString &reason);
    static QString kindName(Kind kind);

    // The line with its newline.
    QByteArray encode() const;
    // Reads one line (without its newline); an unknown word gives nullopt and a sentence in *error.
    static std::optional<WatchDogMessage> decode(const QByteArray &line, QString *error);

    // The local socket of this user's watchdog: in the user's runtime folder when there is one,
    // else in the temporary folder with the user's id in its name.
    static QString serverName();

    bool operator==(const WatchDogMessage &other) const = default;

private:
    Kind m_kind = Kind::WatchDogPulse;
    QString m_argument;
};
