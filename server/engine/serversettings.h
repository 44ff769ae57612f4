#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QSettings;

// What the server reads from its settings when it (re)opens its link.
struct CommsSettings
{
    QString baud;
    QString parity; // the whole word ("none"); only its first letter counts
    QString dataBits;
    QString stopBits;
    QString comPort; // a port number, or a device path starting with '/'
    bool useUsb = false;
    int usbDelay = 0; // milliseconds as stored; 0 when missing
    QString localIp;
    bool primary = true;
    // Where the two broadcast replies go.
    QString broadcastAddress;
    // The remote address change: who may ask for it, and how it is carried out.
    QStringList adminHosts;
    QString networkConnection;
    QString networkCommand;
    QString restartCommand;
    // Bounds that keep one faulty sender from stalling or swamping the server.
    int maxWrites = 10;
    int queueLimit = 2000;
    int clientLimit = 1000;
    int senderQueueLimit = 200; // packets one sender may have waiting
    int senderRate = 100;       // datagrams a second one sender may send, on average

    // "Baud,p,Databits,StopBits" (for example 9600,n,8,1); ",,," when nothing is stored.
    QString lineSettingsText() const;
};

// The server's settings in the per-user store (organisation "Vantorel", application
// "VantorelServer"). Section and key names are matched without regard to letter case, since the
// windows that write them and the start-up that reads them spell some of them differently;
// a value is written back under the spelling already stored, so one value serves every spelling.
//
// The file may be written by hand: a value longer than MaxValueLength is not read at all (it
// counts as missing), and the reporter hears of it once per key, however often it is read.
class ServerSettings
{
public:
    // Longer than any port path, address list or command line the server needs.
    static constexpr qsizetype MaxValueLength = 1024;

    static inline const QString Organisation = QStringLiteral("Vantorel");
    static inline const QString Application = QStringLiteral("VantorelServer");

    static inline const QString DefaultBroadcast = QStringLiteral("255.255.255.255");
    static inline const QString DefaultNetworkCommand = QStringLiteral("nmcli");
    static inline const QString DefaultRestartCommand = QStringLiteral("systemctl reboot");

    ServerSettings();
    ~ServerSettings();
    ServerSettings(const ServerSettings &) = delete;
    ServerSettings &operator=(const ServerSettings &) = delete;

    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    bool contains(const QString &section, const QString &key) const;
    // Into the settings file, on the line that holds the value (the file's other lines stay as
    // they stand); nothing is written when the value is unchanged. False, with the reason, when
    // the file could not be written.
    bool setValue(const QString &section, const QString &key, const QString &value, QString *error = nullptr);
    // Reads the file again.
    void sync();

    // A stored "True"/"False" (or a number, non-zero meaning true); fallback when missing.
    bool flag(const QString &section, const QString &key, bool fallback) const;
    // Written as True or False, unless the value stored already reads the same.
    bool setFlag(const QString &section, const QString &key, bool on, QString *error = nullptr);

    CommsSettings comms() const;

    // Who hears of a value that is not read because it is too long, or not written.
    void setProblemReporter(std::function<void(const QString &text)> reporter)
    {
        m_reporter = std::move(reporter);
    }

    // The path of the settings file, for messages and the README's example.
    QString fileName() const;

private:
    QString storedName(const QString &section, const QString &key) const;

    QSettings *m_store;
    std::function<void(const QString &)> m_reporter;
    mutable QSet<QString> m_reported;
};
