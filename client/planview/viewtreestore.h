#pragma once

#include "picturegeometry.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The tree of named plan views (table TreeView): each view is a drawing, a framing of it and an
// indicator size, under its parent view. Moves and deletes are one transaction each; every value
// is a bound parameter.
class ViewTreeStore
{
public:
    struct View
    {
        qint64 id = 0;
        QString label;
        qint64 childOf = 0;
        qint64 sortOrder = 0;
        QString drawing; // relative to the drawings folder
        PictureGeometry::Stored framing;
        int iconsize = 0;
    };

    enum class Move
    {
        Moved,
        Refused, // onto itself, into its own subtree, or onto a view without a row
        Failed,
    };

    explicit ViewTreeStore(const QSqlDatabase &db) : m_db(db) {}

    // The views under parentId (0: the top views), ascending SortOrder.
    QList<View> children(qint64 parentId) const;
    std::optional<View> view(qint64 id) const;
    // The view and every view below it.
    QList<qint64> subtree(qint64 id) const;

    // A site without views gets its first one, "Project", so that the tree has a view to build on.
    bool ensureFirstView();
    // iconsize < 0 keeps the stored size.
    bool saveView(qint64 id, const PictureGeometry::Stored &framing, int iconsize);
    bool setPicture(qint64 id, const QString &drawing, const PictureGeometry::Stored &framing);
    // "New View" under parentId with the parent's drawing and framing; 0 when the write failed.
    qint64 addChild(qint64 parentId);
    bool rename(qint64 id, const QString &label);
    // Deletes the view and its subtree, nothing else; the number of rows deleted, -1 on failure.
    int deleteSubtree(qint64 id);
    // The dragged view becomes the first child of target (before every child whose SortOrder
    // is at least the target's).
    Move move(qint64 dragged, qint64 target);

    QString lastError() const { return m_lastError; }

private:
    bool exec(const QString &sql, const QVariantList &values, const QString &what) const;

    QSqlDatabase m_db;
    mutable QString m_lastError;
};
