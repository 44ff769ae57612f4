/*
 * Opens a colour dialog, or a test picker, placed beside the sample and paints the sample's
 * background with the chosen colour; a cancelled choice keeps the old colour.
 */
#include "commondialogpositioningform.h"

#include <QColorDialog>
#include <QWidget>

namespace CommonDialogPositioningForm {

QPoint placeFor(const QWidget *owner, const QWidget *sample)
{
    const QPoint origin = owner->frameGeometry().topLeft();
    // Example: an owner frame at (100, 50) and a sample at (20, 30) give 100 + int(1.7 * 20) = 134
    // and 50 + 30 = 80, so the dialog opens at (134, 80).
    return {origin.x() + int(1.7 * sample->x()), origin.y() + sample->y()};
}

QColor pick(QWidget *owner, QWidget *sample, const Picker &picker)
{
    const QColor current = sample->palette().color(QPalette::Window);
    const QPoint place = placeFor(owner, sample);
    QColor chosen;
    if (picker) {
        chosen = picker(current, owner, place);
    } else {
        QColorDialog dialog(current, owner);
        dialog.setObjectName(QStringLiteral("CommonDialog1"));
        dialog.move(place);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.selectedColor();
    }
    if (!chosen.isValid())
        return current;
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Window, chosen);
    // Without auto-fill the widget does not paint its Window colour, so the new palette would not
    // show.
    sample->setAutoFillBackground(true);
    sample->setPalette(palette);
    return chosen;
}

} // namespace CommonDialogPositioningForm
