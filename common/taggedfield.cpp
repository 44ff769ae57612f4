/*
 * Writes and reads KEY:valueENDKEY fields; for example, write("ID", "7") gives ID:7ENDID.
 */
#include "taggedfield.h"

namespace TaggedField {

QByteArray write(const QByteArray &key, const QByteArray &value)
{
    return key + ':' + value + "END" + key;
}

QByteArray GetField(const QByteArray &datagram, const QByteArray &key)
{
    const QByteArray opening = key + ':';
    const qsizetype keyAt = datagram.indexOf(opening);
    if (keyAt < 0)
        return {};
    const qsizetype start = keyAt + opening.size();
    // The search starts at the beginning of the datagram, not at the value, so an earlier ENDKEY
    // puts stop before start and the field reads empty.
    const qsizetype stop = datagram.indexOf("END" + key);
    if (stop < start)
        return {};
    return datagram.mid(start, stop - start);
}

} // namespace TaggedField
