#pragma once

#include <QString>

// The site's drawings folder, "Planview Drawings". Drawings are named by their path relative to
// the folder (what WMFFiles.WMFFile and TreeView.WMFFile hold), so a site folder can move.
namespace PlanDrawings {
QString folder();
QString absolutePath(const QString &relative);
// The last part of a stored name, whatever its separators: an older database kept full
// Windows paths ("C:\Vantorel\Planview Drawings\Level 1.wmf").
QString fileName(const QString &stored);
// The relative name a view's stored drawing stands for.
QString relativeName(const QString &stored);

// Whether copying source into the folder would replace a different file of the same name.
bool wouldReplaceOther(const QString &source);
// Copies source into the folder (a file already there is left alone) and gives its relative
// name; false with a reason when the copy fails.
bool copyIn(const QString &source, QString *relative, QString *error);
} // namespace PlanDrawings
