#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariantList>
#include <optional>

// One message between the client and the macro execution server taskloom, which talk over
// taskloom's standard input and output. On the wire a message is a 4-byte big-endian length
// followed by that many bytes of body; the body is a QDataStream (Qt 6.4 format) holding the
// protocol version byte, the kind byte, the object id (quint32) and the argument list.
//
// The client numbers the macro objects it creates; every later message about an object carries
// its id. Events travel from taskloom to the client and each waits for the client's EventAck
// before the object goes on, as a synchronous event call would.
class TaskloomMessage
{
public:
    static constexpr quint8 ProtocolVersion = 1;
    // A larger frame is a broken stream, not a message: nothing the protocol carries comes near it.
    static constexpr quint32 MaxBodySize = 16u * 1024u * 1024u;
    static constexpr int LengthPrefixSize = 4;

    enum class Kind : quint8
    {
        // Both ways, first message of each side.
        Hello = 1,
        // Client to taskloom.
        CreateObject = 2,
        RunMacro = 3,      // macroname, ThePath
        CancelMe = 4,      // bool
        ReleaseObject = 5, // the client dropped the object; taskloom ends its thread
        EventAck = 6,      // the client's handlers of the object's last event have returned
        Ping = 7,
        // Taskloom to client.
        Pong = 8,
        Diagnostic = 9, // a failure of one object (object id) or of taskloom (id 0); no acknowledgement
        // The events of a macro object, taskloom to client; each is acknowledged with EventAck.
        RS232command = 101,         // QByteArray: the packet, bytes 0-255
        processcomplete = 102,      // none
        progress = 103,             // qint32 percentage (never raised)
        WavFile = 104,              // QString
        SubMacro = 105,             // QString
        CancelMacro = 106,          // QString
        Email = 107,                // QString
        RollCall = 108,             // QString
        EnableMacro = 109,          // QString macroname, bool TrueFalse
        RunningCommandnumber = 110, // qint32 commandnumber, QString Command
        PlanViewNav = 111,          // qint32 TreeView_ID
    };

    TaskloomMessage() = default;
    TaskloomMessage(Kind kind, quint32 objectId, QVariantList arguments = {})
        : m_kind(kind), m_objectId(objectId), m_arguments(std::move(arguments))
    {
    }

    Kind kind() const { return m_kind; }
    quint32 objectId() const { return m_objectId; }
    const QVariantList &arguments() const { return m_arguments; }
    QString stringArgument(int index) const;
    QByteArray bytesArgument(int index) const;
    qint32 intArgument(int index) const;
    bool boolArgument(int index) const;

    // True for the eleven events of a macro object.
    bool isEvent() const { return isEventKind(m_kind); }
    static bool isEventKind(Kind kind);
    // The name of a kind, for diagnostics ("RunMacro").
    static QString kindName(Kind kind);

    // The whole frame: length prefix and body.
    QByteArray encode() const;
    // Reads one body (without its length prefix). A body of another protocol version, an unknown
    // kind or arguments that do not fit the kind give nullopt and a sentence in *error.
    static std::optional<TaskloomMessage> decodeBody(const QByteArray &body, QString *error);

    bool operator==(const TaskloomMessage &other) const = default;

private:
    Kind m_kind = Kind::Hello;
    quint32 m_objectId = 0;
    QVariantList m_arguments;
};

Q_DECLARE_METATYPE(TaskloomMessage)
