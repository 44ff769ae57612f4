#pragma once

#include <QColor>
#include <QPoint>
#include <functional>

class QWidget;

// The colour picker of the button dialog: the system colour dialog, opened next to the dialog's
// colour sample, whose background takes the chosen colour. A cancelled choice leaves the sample
// as it was.
namespace CommonDialogPositioningForm {

// Where the colour dialog opens: the top of the owner plus the top of the sample, and the left of
// the owner plus 1.7 times the left of the sample.
QPoint placeFor(const QWidget *owner, const QWidget *sample);

// Asks for a colour (invalid when cancelled). Tests replace the dialog.
using Picker = std::function<QColor(const QColor &current, QWidget *owner, const QPoint &place)>;

// Returns the colour now shown by the sample.
QColor pick(QWidget *owner, QWidget *sample, const Picker &picker = {});

} // namespace CommonDialogPositioningForm
