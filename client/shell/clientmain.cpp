#include "clientmain.h"

#include "busywait.h"
#include "configdatabase.h"
#include "databasemaintenance.h"
#include "debugform.h"
#include "messagebox.h"
#include "terminationsignals.h"
#include "titleform.h"
#include "vantorel.h"

#include <QApplication>

ClientMain::ClientMain(TerminationSignals *watcher) : m_watcher(watcher) {}

ClientMain::~ClientMain()
{
    // The windows and stores that hold the configuration connection go first: only then may its
    // name be removed without Qt reporting it still in use.
    m_window.reset();
    ConfigDatabase::close();
}

bool ClientMain::terminationRequested() const
{
    return m_watcher && m_watcher->requested();
}

int ClientMain::Main()
{
    // A termination request closes any box the start-up shows, so that it never waits for a click.
    if (m_watcher)
        QObject::connect(m_watcher, &TerminationSignals::received, qApp,
                         [] { MessageBox::closeAll(); });
    auto splash = std::make_unique<TitleForm>();
    splash->show();
    splash->repaint();
    BusyWait::letEventsRun();

    if (!m_instance.tryAcquire()) {
        // The refusal also goes to standard error; the box does not wait for a click for ever.
        MessageBox::critical(m_instance.refusal(), nullptr, RefusalShownMs);
        return 1;
    }

    splash->setProgressText(QStringLiteral("compacting Vantorel.MDB"));
    BusyWait::letEventsRun();
    DatabaseMaintenance maintenance(&DebugForm::AddDebug);
    const DatabaseMaintenance::Result kept = maintenance.CompactAndBackupDatabases();
    if (kept.fatal) {
        MessageBox::critical(kept.fatalMessage);
        return 1;
    }
    if (terminationRequested())
        return 0;

    splash->setProgressText(QStringLiteral("Loading..."));
    BusyWait::letEventsRun();
    // The two trigger collections are created by the event-trigger part when it comes.

    m_window = std::make_unique<Vantorel>(std::move(splash), kept.replacements + kept.notices);
    m_window->setNewSiteNotice(kept.created);
    QObject::connect(m_window.get(), &Vantorel::ended, qApp, [] { QCoreApplication::exit(0); });
    if (m_watcher) {
        QObject::connect(m_watcher, &TerminationSignals::received, m_window.get(),
                         &Vantorel::requestTermination);
        if (m_watcher->requested())
            m_window->requestTermination();
    }
    switch (m_window->Form_Load()) {
    case Vantorel::LoadResult::Failed:
        return 1;
    case Vantorel::LoadResult::Stopped:
        m_window->closeFor(ShutdownSequence::CloseReason::SystemEnding);
        return 0;
    case Vantorel::LoadResult::Loaded:
        break;
    }
    m_window->show();
    if (m_window->hasEnded())
        return 0;
    return QApplication::exec();
}
