#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// A configuration database for the macro tests and benchmarks: a blank one made by the client's own
// schema code, with macros written the way the macro editor stores them (one MacrosDetails row per
// line in line order, a Corvessa and a WAVfiles row of its own per line, the other tables shared).
class MacroFixture
{
public:
    // One line as the tables hold it; empty texts and a null delay are stored as Null.
    struct Line
    {
        QByteArray corvessaRS232;
        QByteArray customCodeRS232;
        QByteArray prismelRS232;
        QVariant delaySeconds;
        QString wavFile;
        QString subMacro;
        QString cancelMacro;
        QString emailName;
        QString rollCall;
        QString enableMacro;
        QString disableMacro;
        qint64 treeViewId = 0;
    };

    enum class Open { CreateBlank, Existing };

    // Creates the database at path (the file must not exist), or opens one that exists.
    explicit MacroFixture(const QString &path, Open open = Open::CreateBlank);
    ~MacroFixture();
    MacroFixture(const MacroFixture &) = delete;
    MacroFixture &operator=(const MacroFixture &) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString path() const { return m_path; }

    // Adds a macro with its lines in one transaction; returns its Macro_ID (0 on failure).
    qint64 addMacro(const QString &name, const QList<Line> &lines, bool enabled = true);

    // The benchmarks' load: macros "Bench 1" ... "Bench count", each of lines preset recalls with
    // no waits. Returns their names.
    QStringList addBusMacros(int count, int lines);

    // A bus packet: seven bytes and their checksum.
    static QByteArray packet(quint8 area, quint8 preset);
    // A line with a Corvessa packet and a delay.
    static Line packetLine(const QByteArray &packet, const QVariant &delaySeconds = {});

    QSqlDatabase db() const;

private:
    qint64 insert(const QString &table, const QVariantMap &row);

    QString m_path;
    QString m_connection;
    QString m_error;
};
