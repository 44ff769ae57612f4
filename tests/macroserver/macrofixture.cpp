/*
 * Builds and fills an SQLite configuration database for tests on a private, uniquely named
 * connection. The constructor stores its failure in m_error and insert stores each later one;
 * isValid only tests that text for emptiness, and nothing shown clears it. So after any failure
 * every further addMacro rolls back and returns 0, and addBusMacros stops. addMacro writes each
 * line's action rows first, then the MacrosDetails row that points at them by key, all inside one
 * transaction.
 */
#include "macrofixture.h"

#include "configdatabase.h"
#include "sqlitedatabase.h"
#include "vantorelmodule.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

MacroFixture::MacroFixture(const QString &path, Open open)
    : m_path(path),
      m_connection(QStringLiteral("fixture-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QString error;
    // Only CreateBlank builds a new file; if that fails the open is skipped and the fixture stays
    // invalid.
    if (open == Open::CreateBlank && !ConfigDatabase::createBlank(path, &error)) {
        m_error = error;
        return;
    }
    if (!SqliteDatabase::openNamed(m_connection, path, SqliteDatabase::Mode::ReadWrite, &error))
        m_error = error;
}

MacroFixture::~MacroFixture()
{
    SqliteDatabase::closeNamed(m_connection);
}

QSqlDatabase MacroFixture::db() const
{
    // The false argument returns the registered connection without trying to open it again.
    return QSqlDatabase::database(m_connection, false);
}

qint64 MacroFixture::insert(const QString &table, const QVariantMap &row)
{
    // One "?" per column: a two-entry row gives "INSERT INTO Emails (A,B) VALUES (?,?)".
    // QVariantMap iterates in key order, and keys() and the bind loop below use that same order,
    // so each value binds to its own column.
    QStringList placeholders;
    for (qsizetype i = 0; i < row.size(); ++i)
        placeholders.append(QStringLiteral("?"));
    QSqlQuery query(db());
    query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, row.keys().join(QLatin1Char(',')), placeholders.join(QLatin1Char(','))));
    for (const QVariant &value : row)
        query.addBindValue(value);
    if (!query.exec()) {
        m_error = table + QStringLiteral(": ") + query.lastError().text();
        // 0 tells the caller that no row was made; keyOrNull later stores such a key as Null.
        return 0;
    }
    return query.lastInsertId().toLongLong();
}

namespace {

QVariant textOrNull(const QString &text)
{
    // A typed null, so the column receives SQL NULL rather than an empty string.
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QVariant keyOrNull(qint64 key)
{
    // A key of 0 means no row was inserted, so the column gets NULL.
    return key ? QVariant(key) : QVariant(QMetaType::fromType<qint64>());
}

// Packets are stored as text of one character per byte, as the macro editor writes them.
QString packetText(const QByteArray &bytes)
{
    // fromLatin1 maps each byte 0 to 255 to the character of the same value, so all bytes survive
    // as text.
    return QString::fromLatin1(bytes);
}

} // namespace

qint64 MacroFixture::addMacro(const QString &name, const QList<Line> &lines, bool enabled)
{
    QSqlDatabase database = db();
    // One transaction, so a failure in any line leaves none of the macro's rows behind.
    database.transaction();
    const qint64 macroId = insert(QStringLiteral("Macros"), {{QStringLiteral("Macro"), name},
                                                             {QStringLiteral("Enabled"), enabled ? 1 : 0}});
    for (const Line &line : lines) {
        // Without the Macros key there is nothing for the details rows to point at.
        if (!macroId)
            break;
        qint64 corvessa = 0, customCode = 0, prismel = 0, wav = 0, email = 0;
        if (!line.corvessaRS232.isEmpty())
            corvessa = insert(QStringLiteral("Corvessa"),
                              {{QStringLiteral("CorvessaRS232"), packetText(line.corvessaRS232)}});
        if (!line.customCodeRS232.isEmpty()) {
            customCode = insert(QStringLiteral("CustomCodes"),
                                {{QStringLiteral("CustomCodeName"), QStringLiteral("code of ") + name},
                                 {QStringLiteral("CustomCodeRS232"), packetText(line.customCodeRS232)}});
        }
        if (!line.prismelRS232.isEmpty())
            prismel = insert(QStringLiteral("PrismelChannelLevels"),
                             {{QStringLiteral("PrismelRS232"), packetText(line.prismelRS232)}});
        if (!line.wavFile.isEmpty())
            wav = insert(QStringLiteral("WAVfiles"), {{QStringLiteral("WAVFile"), line.wavFile}});
        if (!line.emailName.isEmpty())
            email = insert(QStringLiteral("Emails"), {{QStringLiteral("EmailName"), line.emailName}});
        // This insert's result is not checked here; a failure lands in m_error and is caught by
        // the check after the loop.
        insert(QStringLiteral("MacrosDetails"),
               {{QStringLiteral("Macro_ID"), macroId},
                {QStringLiteral("Corvessa_ID"), keyOrNull(corvessa)},
                {QStringLiteral("CustomCode_ID"), keyOrNull(customCode)},
                {QStringLiteral("PrismelChannelLevel_ID"), keyOrNull(prismel)},
                {QStringLiteral("WAVfile_ID"), keyOrNull(wav)},
                {QStringLiteral("Email_ID"), keyOrNull(email)},
                {QStringLiteral("SubMacro"), textOrNull(line.subMacro)},
                {QStringLiteral("CancelMacro"), textOrNull(line.cancelMacro)},
                {QStringLiteral("EnableMacro"), textOrNull(line.enableMacro)},
                {QStringLiteral("DisableMacro"), textOrNull(line.disableMacro)},
                {QStringLiteral("Rollcall"), textOrNull(line.rollCall)},
                {QStringLiteral("Delay"), line.delaySeconds},
                {QStringLiteral("TreeView_ID"), line.treeViewId}});
    }
    // isValid also reflects errors from before this call, so an earlier failure makes this macro
    // roll back too.
    if (!isValid()) {
        database.rollback();
        return 0;
    }
    database.commit();
    return macroId;
}

QStringList MacroFixture::addBusMacros(int count, int lines)
{
    QStringList names;
    for (int m = 1; m <= count && isValid(); ++m) {
        QList<Line> busLines;
        for (int l = 0; l < lines; ++l)
            busLines.append(packetLine(packet(quint8(m), quint8(1 + l % 96))));
        names.append(QStringLiteral("Bench %1").arg(m));
        // The returned key is not checked; a failure sets m_error, which ends the loop on its next
        // test.
        addMacro(names.last(), busLines);
    }
    return names;
}

QByteArray MacroFixture::packet(quint8 area, quint8 preset)
{
    return VantorelModule::PresetPacket(area, preset);
}

MacroFixture::Line MacroFixture::packetLine(const QByteArray &packet, const QVariant &delaySeconds)
{
    Line line;
    line.corvessaRS232 = packet;
    // The default empty QVariant is stored as Null.
    line.delaySeconds = delaySeconds;
    return line;
}
