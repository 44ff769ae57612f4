/*
 * Reads and writes the server's settings in a QSettings store that this object owns and deletes.
 * Every read and write first goes through storedName, which finds the section and key under the
 * spelling already in the store, so a name given in any letter case reaches the one stored value.
 * value is the base for flag, contains and comms. comms turns raw text into typed fields, putting
 * defaults in place of missing, empty or non-positive values. Writes go through
 * SettingsFile::write, and failures go to the reporter and the optional error text.
 */
#include "serversettings.h"

#include "settingsfile.h"
#include "settingsvalue.h"

#include "numbertext.h"

#include <QRegularExpression>
#include <QSettings>

QString CommsSettings::lineSettingsText() const
{
    return baud + QLatin1Char(',') + parity.left(1) + QLatin1Char(',') + dataBits + QLatin1Char(',') +
           stopBits;
}

ServerSettings::ServerSettings()
    : m_store(new QSettings(QSettings::NativeFormat, QSettings::UserScope, Organisation, Application))
{
}

ServerSettings::~ServerSettings()
{
    // Copying is deleted, so only one object ever owns the store and it is deleted once.
    delete m_store;
}

namespace {
// The stored spelling of a name, or the name itself when nothing like it is stored.
QString spelledAsStored(const QStringList &stored, const QString &name)
{
    // When several stored names differ only in case, the first one listed wins.
    for (const QString &s : stored) {
        if (s.compare(name, Qt::CaseInsensitive) == 0)
            return s;
    }
    return name;
}
} // namespace

QString ServerSettings::storedName(const QString &section, const QString &key) const
{
    const QString group = spelledAsStored(m_store->childGroups(), section);
    // childKeys lists only the keys of the current group, and endGroup returns to the root so that
    // the full path built below works with contains and the store's reads.
    m_store->beginGroup(group);
    const QString name = spelledAsStored(m_store->childKeys(), key);
    m_store->endGroup();
    // For example, with "COMMS/baud" stored, ("Comms", "Baud") gives "COMMS/baud"; with nothing
    // stored it gives "Comms/Baud".
    return group + QLatin1Char('/') + name;
}

QString ServerSettings::value(const QString &section, const QString &key, const QString &fallback) const
{
    const QString name = storedName(section, key);
    if (!m_store->contains(name))
        return fallback;
    // A text with commas written without quotes reads as it was written.
    const QString text = SettingsValue::text(*m_store, name);
    if (text.size() <= MaxValueLength)
        return text;
    // Keyed by the lower-case path, so each spelling of a key counts as one report. The key is
    // marked even when no reporter is set, so a reporter set later never hears of it.
    if (!m_reported.contains(name.toLower())) {
        m_reported.insert(name.toLower());
        if (m_reporter)
            m_reporter(QStringLiteral("Setting %1 in %2 not read: %3 characters long, at most %4 are taken")
                           .arg(name, fileName())
                           .arg(text.size())
                           .arg(MaxValueLength));
    }
    // A value that is too long is treated like a missing one.
    return fallback;
}

bool ServerSettings::contains(const QString &section, const QString &key) const
{
    return m_store->contains(storedName(section, key));
}

bool ServerSettings::setValue(const QString &section, const QString &key, const QString &value, QString *error)
{
    QString why;
    // The value is written under the stored spelling, so the existing entry is updated and no
    // second entry in another case is added.
    if (SettingsFile::write(*m_store, {{storedName(section, key), value}}, &why))
        return true;
    if (m_reporter)
        m_reporter(QStringLiteral("The setting %1/%2 could not be stored: %3").arg(section, key, why));
    if (error)
        *error = why;
    return false;
}

void ServerSettings::sync()
{
    m_store->sync();
}

bool ServerSettings::flag(const QString &section, const QString &key, bool fallback) const
{
    const QString text = value(section, key).trimmed();
    // A missing, empty or too-long value (value's empty fallback) and a value of only blanks all
    // give the fallback.
    if (text.isEmpty())
        return fallback;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Other text counts by its leading number, so "1" gives true and "0" gives false.
    return NumberText::leadingNumber(text) != 0;
}

bool ServerSettings::setFlag(const QString &section, const QString &key, bool on, QString *error)
{
    // "true" or "1" written by hand stays as it is when it says the same.
    if (contains(section, key) && flag(section, key, !on) == on)
        return true;
    return setValue(section, key, on ? QStringLiteral("True") : QStringLiteral("False"), error);
}

namespace {
int boundOrDefault(const QString &text, int fallback)
{
    const int n = NumberText::leadingInt(text);
    // Zero, a negative number or text whose leading number is 0 gives the default; for example,
    // MaxWrites "0" becomes 10.
    return n > 0 ? n : fallback;
}
} // namespace

CommsSettings ServerSettings::comms() const
{
    const QString c = QStringLiteral("Comms");
    const QString a = QStringLiteral("Administration");
    const QString l = QStringLiteral("Limits");
    CommsSettings s;
    s.baud = value(c, QStringLiteral("Baud"));
    s.parity = value(c, QStringLiteral("Parity"));
    s.dataBits = value(c, QStringLiteral("Databits"));
    s.stopBits = value(c, QStringLiteral("StopBits"));
    s.comPort = value(c, QStringLiteral("ComPort")).trimmed();
    // Only 1 turns USB on; "2" or "true" leave it off.
    s.useUsb = NumberText::leadingInt(value(c, QStringLiteral("useUSB"))) == 1;
    s.usbDelay = NumberText::leadingInt(value(c, QStringLiteral("USBDelay")));
    s.localIp = value(c, QStringLiteral("LocalIP")).trimmed();
    const QString primary = value(QStringLiteral("ServerType"), QStringLiteral("Primary")).trimmed();
    // A missing or empty value means primary, and only "true" in any case means primary besides
    // that; "1" or "yes" mean secondary.
    s.primary = primary.isEmpty() || primary.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    s.broadcastAddress = value(c, QStringLiteral("BroadcastAddress")).trimmed();
    if (s.broadcastAddress.isEmpty())
        s.broadcastAddress = DefaultBroadcast;

    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    s.adminHosts = value(a, QStringLiteral("AllowedHosts")).split(separators, Qt::SkipEmptyParts);
    s.networkConnection = value(a, QStringLiteral("NetworkConnection")).trimmed();
    s.networkCommand = value(a, QStringLiteral("NetworkCommand"), DefaultNetworkCommand).trimmed();
    s.restartCommand = value(a, QStringLiteral("RestartCommand"), DefaultRestartCommand).trimmed();
    // The fallback above covers only a missing value; a stored blank value trims to empty and gets
    // the default here.
    if (s.networkCommand.isEmpty())
        s.networkCommand = DefaultNetworkCommand;
    if (s.restartCommand.isEmpty())
        s.restartCommand = DefaultRestartCommand;

    s.maxWrites = boundOrDefault(value(l, QStringLiteral("MaxWrites")), 10);
    s.queueLimit = boundOrDefault(value(l, QStringLiteral("QueueLimit")), 2000);
    s.clientLimit = boundOrDefault(value(l, QStringLiteral("ClientLimit")), 1000);
    s.senderQueueLimit = boundOrDefault(value(l, QStringLiteral("SenderQueueLimit")), 200);
    s.senderRate = boundOrDefault(value(l, QStringLiteral("SenderRate")), 100);
    return s;
}

QString ServerSettings::fileName() const
{
    return m_store->fileName();
}
