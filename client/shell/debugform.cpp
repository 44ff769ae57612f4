/*
 * Keeps at most one debug window, reached through the file-scope pointer loaded. AddDebug creates
 * it hidden on the first line; its one-shot timer, started then, drops it sixty seconds later.
 */
#include "debugform.h"

#include "busywait.h"

#include <QListWidget>
#include <QLoggingCategory>
#include <QVBoxLayout>

namespace {
Q_LOGGING_CATEGORY(debugLines, "vantorel.debug")
DebugForm *loaded = nullptr;
} // namespace

DebugForm::DebugForm() : QWidget(nullptr, Qt::Window), List1(new QListWidget(this))
{
    setObjectName(QStringLiteral("DebugForm"));
    setWindowTitle(QStringLiteral("Debug"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    // The minute counts from the window's creation by the first line, not from the last line
    // added.
    Timer1.setInterval(60000);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &DebugForm::Timer1_Timer);
    Timer1.start();
}

DebugForm::~DebugForm()
{
    if (loaded == this)
        loaded = nullptr;
}

void DebugForm::AddDebug(const QString &text)
{
    if (!loaded)
        loaded = new DebugForm;
    loaded->List1->addItem(text);
    qCInfo(debugLines).noquote() << text;
    // Lets pending events run once, so every debug line also repaints the splash window.
    BusyWait::letEventsRun();
}

DebugForm *DebugForm::instance()
{
    return loaded;
}

void DebugForm::unload()
{
    // Deleting a null pointer does nothing; the destructor clears loaded.
    delete loaded;
}

QStringList DebugForm::lines() const
{
    QStringList out;
    for (int i = 0; i < List1->count(); ++i)
        out << List1->item(i)->text();
    return out;
}

void DebugForm::Timer1_Timer()
{
    // Cleared at once, not at deletion, so a line added before deleteLater runs starts a new
    // window.
    if (loaded == this)
        loaded = nullptr;
    deleteLater();
}
