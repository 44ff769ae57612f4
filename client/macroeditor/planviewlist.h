#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The stored plan views (table TreeView) as the macro editor's picker shows them: each view
// under its parent view, parents always before their children. A view whose parent is gone is
// left out, never deleted: the plan view owns its table. An empty table gets its first view,
// "Project".
class PlanViewList
{
public:
    struct View
    {
        qint64 id = 0;
        QString label;
        qint64 parentId = 0; // 0: a top node of the picker
        QString fullPath;    // labels from the top down, joined by "\"
    };

    // drawing: the drawing of the first view when one is created.
    static QList<View> load(const QSqlDatabase &db, const QString &drawing, QString *error);
};
