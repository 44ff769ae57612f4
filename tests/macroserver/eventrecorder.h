#pragma once

#include "macroclass.h"

#include <QObject>
#include <QStringList>

#include <functional>

// Records every signal of one client-side macro object as a line of text, in arrival order:
// "n text" for RunningCommandnumber, "RS232command <hex>", "processcomplete", "serverLost", ...
class EventRecorder : public QObject
{
    Q_OBJECT

public:
    explicit EventRecorder(MacroClass *object);

    QStringList events;
    // Runs inside each handler, before the event is acknowledged.
    std::function<void(const QString &event)> onEvent;

    bool hasEnded() const;
    int count(const QString &event) const { return int(events.count(event)); }

signals:
    void recorded(const QString &event);

private:
    void add(const QString &event);
};
