#pragma once

#include <QByteArray>

// The tagged text field of every datagram: KEY:value ENDKEY. Datagrams are bytes (one character
// per byte, any value 0-255), so fields are read and written on QByteArray and nothing is escaped.
namespace TaggedField {

// key + ":" + value + "END" + key
QByteArray write(const QByteArray &key, const QByteArray &value);

// The text between the first key + ":" and the first "END" + key, untrimmed. Empty when the key
// is missing, or "END" + key is missing or stands before the value would start.
QByteArray GetField(const QByteArray &datagram, const QByteArray &key);

} // namespace TaggedField
