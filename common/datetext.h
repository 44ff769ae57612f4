#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

// Every date and time the suite writes as text comes from here: the regional forms from the
// system locale (tests pin another), and the fixed forms some records and screens require.
namespace DateText {

// The locale the regional forms follow; QLocale::system() until a test sets another.
QLocale locale();
void setLocale(const QLocale &locale);
void resetLocale();

// Regional short date ("13/12/2026" in en_GB).
QString shortDate(const QDate &date);
// Regional long time ("14:05:09" in en_GB), without a time-zone name.
QString longTime(const QTime &time);
// Regional short date, a blank and long time: the form of the inbox line and the monitor.
QString dateTime(const QDateTime &moment);
// Reads a text written by dateTime() (or the short date alone) back; invalid when it is no date.
// The last text read is remembered: a busy bus stamps a hundred lines with one second's text.
QDateTime parseDateTime(const QString &text);

// The system's time zone, looked up once: conversions go through it instead of asking the C
// library for the zone at every call.
QTimeZone zone();

// Fixed forms.
QString monitorStamp(const QDateTime &moment); // "dd/MM/yyyy HH:mm:ss"
QString iso(const QDateTime &moment);          // ISO 8601 for database columns
QDateTime fromIso(const QString &text);

// The formats used above, for callers that must parse or validate them.
QString shortDateFormat();
QString longTimeFormat();

} // namespace DateText
