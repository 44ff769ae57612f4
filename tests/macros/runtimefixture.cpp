/*
 * Builds a macro runtime over a fixture database in a temporary folder and redirects its monitor,
 * packet and sound outputs into the fixture's public lists. It also gives tests helpers to run SQL
 * and to drive the dispatcher one tick at a time. If the temporary folder is not valid, the
 * constructor returns early and leaves m_db null, which isValid reports.
 */
#include "runtimefixture.h"

#include <QSqlError>
#include <QSqlQuery>

RuntimeFixture::RuntimeFixture()
{
    if (!m_dir.isValid())
        return;
    m_db = std::make_unique<MacroFixture>(m_dir.filePath(QStringLiteral("vantorel.db")));
    m_runtime = std::make_unique<MacroRuntime>();
    m_runtime->setDatabase(m_db->db().connectionName(), m_db->path());
    // The lambdas capture this, which is why the destructor resets the runtime before the
    // fixture's lists go away.
    m_runtime->setMonitor([this](const MonitorLine &line) {
        entries.append(line);
        lines.append(line.origin + QLatin1Char('|') + line.macro + QLatin1Char('|') + line.comments);
    });
    m_runtime->setPacketSender([this](const QByteArray &packet) { packets.append(packet); });
    // player is a raw pointer into the object the runtime now owns, so it stays valid only while
    // m_runtime lives.
    auto recorder = std::make_unique<RecordingSoundPlayer>();
    player = recorder.get();
    m_runtime->setSoundPlayer(std::move(recorder));
}

RuntimeFixture::~RuntimeFixture()
{
    // The runtime stops taskloom before the database goes.
    m_runtime.reset();
}

bool RuntimeFixture::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(m_db->db());
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}

void RuntimeFixture::tickByHand()
{
    m_runtime->dispatcher().tickByHand();
}

MacroFixture::Line RuntimeFixture::waitLine(double seconds)
{
    MacroFixture::Line line;
    line.delaySeconds = seconds;
    return line;
}

qint64 RuntimeFixture::addLongMacro(const QString &name)
{
    // The wait of a macro's last line is not kept: the macro ends with that line.
    return m_db->addMacro(name, {waitLine(60), waitLine(0)});
}

void RuntimeFixture::startOnTicks(const QStringList &names)
{
    // With the timer stopped, only these ticks take names off the queue, so each name starts on
    // its own tick.
    tickByHand();
    for (const QString &name : names) {
        m_runtime->RunMacro(name);
        tick();
    }
}

bool RuntimeFixture::startLongMacros(const QStringList &names)
{
    for (const QString &name : names) {
        // Stops at the first macro that cannot be added, before any name is queued.
        if (!addLongMacro(name))
            return false;
    }
    startOnTicks(names);
    return true;
}
