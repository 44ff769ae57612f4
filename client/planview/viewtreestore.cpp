/*
 * Keeps the tree of plan views in the TreeView table of the given connection. Readers build View
 * values through readView from one shared column list, writers go through exec, and each failure
 * leaves its reason in m_lastError for lastError to return. NULL columns are read with defaults,
 * so a row without ChildOf counts as a top view and one without SortOrder sorts by its own id.
 * addChild, deleteSubtree and move each wrap their writes in one transaction and roll it back when
 * a step or the commit fails; subtree is how delete and move find every view below one.
 */
#include "viewtreestore.h"

#include "boundsql.h"
#include "plandrawings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// The column order here is the order readView reads by index, so a column added or moved must be
// matched there; SortOrder falls back to TreeView_ID, the same rule children orders by.
const QString ViewColumns =
    QStringLiteral("TreeView_ID, Label, IFNULL(ChildOf, 0), IFNULL(SortOrder, TreeView_ID), "
                   "IFNULL(WMFFile, ''), IFNULL(\"Left\", 0), IFNULL(Width, 0), "
                   "IFNULL(Top, 0), IFNULL(Height, 0), IFNULL(iconsize, 0)");

// Expects a row of ViewColumns; the stored drawing name is passed through
// PlanDrawings::relativeName before it is kept.
ViewTreeStore::View readView(const QSqlQuery &q)
{
    ViewTreeStore::View v;
    v.id = q.value(0).toLongLong();
    v.label = q.value(1).toString();
    v.childOf = q.value(2).toLongLong();
    v.sortOrder = q.value(3).toLongLong();
    v.drawing = PlanDrawings::relativeName(q.value(4).toString());
    // The framing takes Left, Width, Top and Height in that order, the order of result columns 5
    // to 8.
    v.framing = {q.value(5).toDouble(), q.value(6).toDouble(), q.value(7).toDouble(), q.value(8).toDouble()};
    v.iconsize = q.value(9).toInt();
    return v;
}
} // namespace

// Runs a bound statement; on failure the message is what followed by the driver's reason, kept in
// the mutable m_lastError so const readers can report failures too.
bool ViewTreeStore::exec(const QString &sql, const QVariantList &values, const QString &what) const
{
    QString why;
    if (BoundSql::run(m_db, sql, values, &why).isActive())
        return true;
    m_lastError = what + QStringLiteral(": ") + why;
    return false;
}

QList<ViewTreeStore::View> ViewTreeStore::children(qint64 parentId) const
{
    QList<View> out;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT ") + ViewColumns +
        QStringLiteral(" FROM TreeView WHERE IFNULL(ChildOf, 0) = ? ORDER BY IFNULL(SortOrder, TreeView_ID), "
                       "TreeView_ID"));
    q.addBindValue(parentId);
    // On a failed read the reason is kept and an empty list returned, the same result as for a
    // parent with no children.
    if (!q.exec()) {
        m_lastError = QStringLiteral("The plan views could not be read: ") + q.lastError().text();
        return out;
    }
    while (q.next())
        out.append(readView(q));
    return out;
}

std::optional<ViewTreeStore::View> ViewTreeStore::view(qint64 id) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT ") + ViewColumns +
              QStringLiteral(" FROM TreeView WHERE TreeView_ID = ?"));
    q.addBindValue(id);
    // A failed query and a missing row both give nullopt, and neither sets lastError.
    if (!q.exec() || !q.next())
        return std::nullopt;
    return readView(q);
}

QList<qint64> ViewTreeStore::subtree(qint64 id) const
{
    QList<qint64> out;
    QSqlQuery q(m_db);
    // The recursive query starts at id and adds every row whose ChildOf is already collected;
    // UNION drops rows seen before, and a row naming itself as its parent is not joined. An id
    // without a row gives an empty list, and so does a failed query, without setting lastError.
    q.prepare(
        QStringLiteral("WITH RECURSIVE sub(id) AS (SELECT TreeView_ID FROM TreeView WHERE TreeView_ID = ? "
                       "UNION SELECT t.TreeView_ID FROM TreeView t JOIN sub ON t.ChildOf = sub.id "
                       "WHERE t.TreeView_ID <> t.ChildOf) SELECT id FROM sub"));
    q.addBindValue(id);
    if (q.exec())
        while (q.next())
            out.append(q.value(0).toLongLong());
    return out;
}

bool ViewTreeStore::ensureFirstView()
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM TreeView")) || !q.next()) {
        m_lastError = QStringLiteral("The plan views could not be read: ") + q.lastError().text();
        return false;
    }
    // Any existing view means nothing is added.
    if (q.value(0).toLongLong() > 0)
        return true;
    // The insert leaves SortOrder NULL; the update then sets it to the row's id, and also fills
    // any other row still without one.
    return exec(QStringLiteral("INSERT INTO TreeView (Label, ChildOf) VALUES ('Project', 0)"), {},
                QStringLiteral("The first plan view could not be added")) &&
           exec(QStringLiteral("UPDATE TreeView SET SortOrder = TreeView_ID WHERE SortOrder IS NULL"), {},
                QStringLiteral("The first plan view could not be added"));
}

bool ViewTreeStore::saveView(qint64 id, const PictureGeometry::Stored &f, int iconsize)
{
    // A negative iconsize picks the statement without the iconsize column, so the stored size
    // stays.
    if (iconsize >= 0)
        return exec(
            QStringLiteral("UPDATE TreeView SET \"Left\" = ?, Width = ?, Top = ?, Height = ?, iconsize = ? "
                           "WHERE TreeView_ID = ?"),
            {f.left, f.width, f.top, f.height, iconsize, id}, QStringLiteral("The view could not be saved"));
    return exec(QStringLiteral(
                    "UPDATE TreeView SET \"Left\" = ?, Width = ?, Top = ?, Height = ? WHERE TreeView_ID = ?"),
                {f.left, f.width, f.top, f.height, id}, QStringLiteral("The view could not be saved"));
}

bool ViewTreeStore::setPicture(qint64 id, const QString &drawing, const PictureGeometry::Stored &f)
{
    return exec(
        QStringLiteral("UPDATE TreeView SET WMFFile = ?, \"Left\" = ?, Width = ?, Top = ?, Height = ? "
                       "WHERE TreeView_ID = ?"),
        {drawing, f.left, f.width, f.top, f.height, id},
        QStringLiteral("The view's drawing could not be stored"));
}

qint64 ViewTreeStore::addChild(qint64 parentId)
{
    // A parent without a row gives a default View, so the new view starts with no drawing and the
    // default framing, yet is still placed under parentId.
    const std::optional<View> parent = view(parentId);
    const View from = parent.value_or(View{});
    if (!m_db.transaction()) {
        m_lastError = QStringLiteral("The view could not be added: ") + m_db.lastError().text();
        return 0;
    }
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO TreeView (Label, ChildOf, WMFFile, \"Left\", Width, Top, Height) "
                             "VALUES ('New View', ?, ?, ?, ?, ?, ?)"));
    for (const QVariant &v : QVariantList{parentId, from.drawing, from.framing.left, from.framing.width,
                                          from.framing.top, from.framing.height})
        q.addBindValue(v);
    bool ok = q.exec();
    // lastInsertId is read right after the insert, before any other statement runs on the
    // connection.
    const qint64 id = ok ? q.lastInsertId().toLongLong() : 0;
    if (!ok)
        m_lastError = QStringLiteral("The view could not be added: ") + q.lastError().text();
    // A new view sorts after the views made before it.
    ok = ok && exec(QStringLiteral("UPDATE TreeView SET SortOrder = TreeView_ID WHERE TreeView_ID = ?"), {id},
                    QStringLiteral("The view could not be added"));
    // A failed insert, update or commit each end in a rollback and 0, so 0 means no view was
    // added.
    if (ok && m_db.commit())
        return id;
    m_db.rollback();
    return 0;
}

bool ViewTreeStore::rename(qint64 id, const QString &label)
{
    return exec(QStringLiteral("UPDATE TreeView SET Label = ? WHERE TreeView_ID = ?"), {label, id},
                QStringLiteral("The view could not be renamed"));
}

int ViewTreeStore::deleteSubtree(qint64 id)
{
    if (!m_db.transaction()) {
        m_lastError = QStringLiteral("The view could not be deleted: ") + m_db.lastError().text();
        return -1;
    }
    // The ids are read inside the transaction, so the deletes remove the set that was listed; an
    // unknown id lists nothing, commits and returns 0.
    const QList<qint64> ids = subtree(id);
    bool ok = true;
    // Once one delete fails, ok stays false and the rest are skipped; the rollback then restores
    // the rows already deleted.
    for (qint64 each : ids)
        ok = ok && exec(QStringLiteral("DELETE FROM TreeView WHERE TreeView_ID = ?"), {each},
                        QStringLiteral("The view could not be deleted"));
    if (ok && m_db.commit())
        return int(ids.size());
    m_db.rollback();
    return -1;
}

ViewTreeStore::Move ViewTreeStore::move(qint64 dragged, qint64 target)
{
    // Refused before any transaction: dragging onto itself, a dragged or target view without a
    // row, or a target inside the dragged view's own subtree, which would make the view its own
    // ancestor.
    if (dragged == target || !view(dragged))
        return Move::Refused;
    const std::optional<View> to = view(target);
    if (!to || subtree(dragged).contains(target))
        return Move::Refused;
    if (!m_db.transaction()) {
        m_lastError = QStringLiteral("The view could not be moved: ") + m_db.lastError().text();
        return Move::Failed;
    }
    // Makes room at the target's SortOrder: every row in the table whose order is at least the
    // target's moves up by one, then the dragged view takes the freed value under target. Example:
    // a target at 5 with children at 7 and 9 becomes 6, the children 8 and 10, and the dragged
    // view gets 5, sorting first among them.
    const bool ok =
        exec(QStringLiteral("UPDATE TreeView SET SortOrder = IFNULL(SortOrder, TreeView_ID) + 1 "
                            "WHERE IFNULL(SortOrder, TreeView_ID) >= ?"),
             {to->sortOrder}, QStringLiteral("The view could not be moved")) &&
        exec(QStringLiteral("UPDATE TreeView SET SortOrder = ?, ChildOf = ? WHERE TreeView_ID = ?"),
             {to->sortOrder, target, dragged}, QStringLiteral("The view could not be moved"));
    if (ok && m_db.commit())
        return Move::Moved;
    m_db.rollback();
    return Move::Failed;
}
