/*
 * Encodes and decodes taskloom message bodies. A static table lists each kind with its name and
 * the exact QMetaType ids of its arguments. Decoding looks the kind up there and refuses any body
 * whose arguments differ in count or type, while encoding writes whatever the message holds.
 * TaskloomChannel cuts the frames and passes each body to decodeBody.
 */
#include "taskloommessage.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace {

// The version is fixed so that both processes lay out the stream the same way, whatever Qt version
// each was built with.
constexpr auto StreamVersion = QDataStream::Qt_6_4;

struct KindInfo
{
    TaskloomMessage::Kind kind;
    const char *name;
    QList<int> argumentTypes;
};

const QList<KindInfo> &kindTable()
{
    using K = TaskloomMessage::Kind;
    const int str = QMetaType::QString;
    const int bytes = QMetaType::QByteArray;
    const int i32 = QMetaType::Int;
    const int boolean = QMetaType::Bool;
    // The table is built once, on the first call; findKind returns pointers into it, and these
    // stay valid for the life of the process.
    static const QList<KindInfo> table{
        {K::Hello, "Hello", {}},
        {K::CreateObject, "CreateObject", {}},
        {K::RunMacro, "RunMacro", {str, str}},
        {K::CancelMe, "CancelMe", {boolean}},
        {K::ReleaseObject, "ReleaseObject", {}},
        {K::EventAck, "EventAck", {}},
        {K::Ping, "Ping", {}},
        {K::Pong, "Pong", {}},
        {K::Diagnostic, "Diagnostic", {str}},
        {K::RS232command, "RS232command", {bytes}},
        {K::processcomplete, "processcomplete", {}},
        {K::progress, "progress", {i32}},
        {K::WavFile, "WavFile", {str}},
        {K::SubMacro, "SubMacro", {str}},
        {K::CancelMacro, "CancelMacro", {str}},
        {K::Email, "Email", {str}},
        {K::RollCall, "RollCall", {str}},
        {K::EnableMacro, "EnableMacro", {str, boolean}},
        {K::RunningCommandnumber, "RunningCommandnumber", {i32, str}},
        {K::PlanViewNav, "PlanViewNav", {i32}},
    };
    return table;
}

const KindInfo *findKind(quint8 value)
{
    for (const KindInfo &info : kindTable()) {
        if (static_cast<quint8>(info.kind) == value)
            return &info;
    }
    return nullptr;
}

bool argumentsFit(const KindInfo &info, const QVariantList &arguments)
{
    if (arguments.size() != info.argumentTypes.size())
        return false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // Types must match exactly, with no conversion: a qint64 where Int is expected, or a
        // QString where QByteArray is expected, refuses the message.
        if (arguments.at(i).metaType().id() != info.argumentTypes.at(i))
            return false;
    }
    return true;
}

} // namespace

QString TaskloomMessage::stringArgument(int index) const
{
    // An index past the end of the list gives an invalid QVariant, so the accessors read an empty
    // string, empty bytes, 0 or false.
    return m_arguments.value(index).toString();
}

QByteArray TaskloomMessage::bytesArgument(int index) const
{
    return m_arguments.value(index).toByteArray();
}

qint32 TaskloomMessage::intArgument(int index) const
{
    return m_arguments.value(index).toInt();
}

bool TaskloomMessage::boolArgument(int index) const
{
    return m_arguments.value(index).toBool();
}

bool TaskloomMessage::isEventKind(Kind kind)
{
    // This relies on the event kinds being numbered 101 to 111 without gaps; an event kind
    // numbered outside that range is not counted as an event.
    const auto value = static_cast<quint8>(kind);
    return value >= static_cast<quint8>(Kind::RS232command) &&
           value <= static_cast<quint8>(Kind::PlanViewNav);
}

QString TaskloomMessage::kindName(Kind kind)
{
    const KindInfo *info = findKind(static_cast<quint8>(kind));
    return info ? QString::fromLatin1(info->name)
                : QStringLiteral("kind %1").arg(static_cast<int>(static_cast<quint8>(kind)));
}

QByteArray TaskloomMessage::encode() const
{
    // The four zero bytes reserve room for the prefix, the stream appends the body after them, and
    // the inner block ends the stream before the size is read. A Ping with no arguments has a body
    // of 1 + 1 + 4 + 4 (the empty list's count) = 10 bytes, so its prefix is 00 00 00 0A.
    QByteArray frame(LengthPrefixSize, '\0');
    {
        QDataStream out(&frame, QIODevice::WriteOnly | QIODevice::Append);
        out.setVersion(StreamVersion);
        out << ProtocolVersion << static_cast<quint8>(m_kind) << m_objectId << m_arguments;
    }
    qToBigEndian<quint32>(static_cast<quint32>(frame.size() - LengthPrefixSize), frame.data());
    return frame;
}

std::optional<TaskloomMessage> TaskloomMessage::decodeBody(const QByteArray &body, QString *error)
{
    auto fail = [error](const QString &sentence) -> std::optional<TaskloomMessage> {
        if (error)
            *error = sentence;
        return std::nullopt;
    };
    QDataStream in(body);
    in.setVersion(StreamVersion);
    quint8 version = 0;
    quint8 kindValue = 0;
    quint32 objectId = 0;
    in >> version;
    if (in.status() != QDataStream::Ok)
        return fail(QStringLiteral("An empty message arrived."));
    if (version != ProtocolVersion) {
        return fail(QStringLiteral("The peer speaks taskloom protocol version %1, this side version %2.")
                        .arg(version)
                        .arg(ProtocolVersion));
    }
    in >> kindValue >> objectId;
    const KindInfo *info = findKind(kindValue);
    if (in.status() != QDataStream::Ok || !info)
        return fail(QStringLiteral("A message of unknown kind %1 arrived.").arg(kindValue));
    QVariantList arguments;
    in >> arguments;
    // atEnd() refuses trailing bytes after the list. info cannot be null here, because the check
    // above has already returned in that case.
    if (in.status() != QDataStream::Ok || !in.atEnd() || !argumentsFit(*info, arguments)) {
        return fail(QStringLiteral("A %1 message arrived with arguments that do not fit it.")
                        .arg(QString::fromLatin1(info->name)));
    }
    return TaskloomMessage(info->kind, objectId, std::move(arguments));
}
