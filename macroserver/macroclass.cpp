/*
 * RunMacro records the path and name and arms the single-shot m_startTmr. Its timeout calls
 * GetMacroDetails, which reads the lines through the injected loader and hands them to the engine.
 * The engine's ended signal is passed on as this object's ended.
 */
#include "macroclass.h"

namespace Taskloom {

MacroClass::MacroClass(MacroEvents &events, LineLoader loader, QObject *parent)
    : QObject(parent), m_loader(std::move(loader)), m_startTmr(this), m_engine(events, m_cancelMe, this)
{
    // The timer and the engine are children so that they move with the object to its own thread.
    m_startTmr.setSingleShot(true);
    connect(&m_startTmr, &QTimer::timeout, this, [this] { GetMacroDetails(m_thisMacrosName); });
    connect(&m_engine, &MacroLineEngine::ended, this, &MacroClass::ended);
}

void MacroClass::RunMacro(const QString &macroname, const QString &ThePath)
{
    // A second call is refused with failed() and changes nothing.
    if (m_started) {
        emit failed(QStringLiteral("Macro \"%1\" was asked to run a second time; one object runs one macro.")
                        .arg(macroname));
        return;
    }
    m_started = true;
    m_thePath = ThePath;
    m_thisMacrosName = macroname;
    m_startTmr.start(StartIntervalMs);
}

void MacroClass::GetMacroDetails(const QString &macroname)
{
    MacroLines lines;
    QString error;
    if (!m_loader(m_thePath, macroname, &lines, &error)) {
        lines.clear();
        emit failed(error);
    }
    // With no lines, setting cancel lets the engine's first tick end the macro at once.
    if (lines.isEmpty())
        m_cancelMe.store(true);
    m_engine.start(m_thisMacrosName, std::move(lines));
}

} // namespace Taskloom
