#pragma once

#include "macrofixture.h"
#include "macroruntime.h"
#include "soundplayer.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

// Keeps the paths it was asked to play.
class RecordingSoundPlayer : public SoundPlayer
{
public:
    void play(const QString &path) override { played.append(path); }
    QStringList played;
};

// A macro runtime on a fixture configuration database, with the real taskloom behind it. Its
// monitor lines, bus packets and sounds are recorded instead of shown, sent and played.
class RuntimeFixture
{
public:
    RuntimeFixture();
    ~RuntimeFixture();

    bool isValid() const { return m_db && m_db->isValid(); }
    QString error() const { return m_db ? m_db->error() : QStringLiteral("no temporary folder"); }
    MacroFixture &db() { return *m_db; }
    MacroRuntime &runtime() { return *m_runtime; }
    QString dbPath() const { return m_db->path(); }

    // Runs one statement with bound values on the fixture database; false on failure.
    bool exec(const QString &sql, const QVariantList &values = {});

    // Stops the dispatcher's timer: the test ticks it itself.
    void tickByHand();
    void tick() { m_runtime->dispatcher().MacroCueTimer_Timer(); }

    // Queues the names and starts each on a tick of the test's own.
    void startOnTicks(const QStringList &names);
    // A macro that runs until it is cancelled (a first line waiting 60 s).
    qint64 addLongMacro(const QString &name);
    // Adds such a macro under each name and starts them, on ticks of the test's own.
    bool startLongMacros(const QStringList &names);
    static MacroFixture::Line waitLine(double seconds);

    // Monitor lines as "origin|macro|comment".
    QStringList lines;
    QList<MonitorLine> entries;
    QList<QByteArray> packets;
    RecordingSoundPlayer *player = nullptr;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MacroFixture> m_db;
    std::unique_ptr<MacroRuntime> m_runtime;
};
