/*
 * Reads the plan views stored in TreeView and orders them for the picker, each with the chain of
 * labels from its top node down. Rows are read in key order and the top nodes are placed first.
 * The rest are placed in repeated passes as their parents appear, so a child always follows its
 * parent in the list.
 */
#include "planviewlist.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QList<PlanViewList::View> PlanViewList::load(const QSqlDatabase &db, const QString &drawing, QString *error)
{
    struct Row
    {
        qint64 id;
        QString label;
        qint64 childOf;
    };
    QList<Row> rows;
    QSqlQuery q(db);
    // A failed read writes the reason through error, which must not be null, and returns an empty
    // list.
    if (!q.exec(QStringLiteral(
            "SELECT TreeView_ID, Label, IFNULL(ChildOf, 0) FROM TreeView ORDER BY TreeView_ID"))) {
        *error = q.lastError().text();
        return {};
    }
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong()});
    if (rows.isEmpty()) {
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO TreeView (Label, WMFFile) VALUES ('Project', ?)"));
        insert.addBindValue(drawing);
        if (!insert.exec()) {
            *error = insert.lastError().text();
            return {};
        }
        return {View{insert.lastInsertId().toLongLong(), QStringLiteral("Project"), 0,
                     QStringLiteral("Project")}};
    }

    // The first view and every view without a parent are top nodes; the others are placed once
    // their parent is, pass after pass, so the order of the rows does not matter.
    QList<View> placed;
    QHash<qint64, QString> paths;
    QList<Row> waiting;
    for (int i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        // The row with the lowest key is a top node even when it names a parent.
        if (i == 0 || r.childOf == 0) {
            placed.append({r.id, r.label, 0, r.label});
            paths.insert(r.id, r.label);
        } else {
            waiting.append(r);
        }
    }
    bool progress = true;
    // Each pass places every waiting row whose parent already has a path, and a pass that places
    // none ends the loop. Rows still waiting are dropped: a missing parent, a parent of itself or
    // a loop of parents. Example: rows 1 "Project", 5 under 7 and 7 "Hall" under 1; pass one
    // places 7 as "Project\Hall", and pass two places 5 beneath it.
    while (progress && !waiting.isEmpty()) {
        progress = false;
        QList<Row> still;
        for (const Row &r : std::as_const(waiting)) {
            const auto parent = paths.constFind(r.childOf);
            if (parent == paths.constEnd() || r.childOf == r.id) {
                still.append(r);
                continue;
            }
            const QString path = *parent + QLatin1Char('\\') + r.label;
            placed.append({r.id, r.label, r.childOf, path});
            paths.insert(r.id, path);
            progress = true;
        }
        waiting = still;
    }
    return placed;
}
