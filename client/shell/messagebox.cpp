/*
 * Routes every message box through show, which records the text, sends critical texts to the
 * warning log, and then either asks the installed answerer or runs a real modal QMessageBox. The
 * text and the answerer are held in file-scope variables shared by all callers.
 */
#include "messagebox.h"

#include <QApplication>

namespace {
QString lastText;
MessageBox::Answerer answerer;
} // namespace

QMessageBox::StandardButton MessageBox::show(QMessageBox::Icon icon, const QString &text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton, QWidget *parent)
{
    // Stored before the box or the answerer runs, so MessageText gives this text while the box is
    // still open.
    lastText = text;
    if (icon == QMessageBox::Critical)
        qWarning("%s", qPrintable(text)); // also in the journal when the client ends after the box
    if (answerer)
        return answerer(Shown{icon, text, buttons, defaultButton});

    QMessageBox box(icon, QApplication::applicationDisplayName(), text, buttons, parent);
    // With NoButton the box keeps the default that QMessageBox chooses itself.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // With standard buttons, exec returns the StandardButton that was clicked.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void MessageBox::critical(const QString &text, QWidget *parent)
{
    show(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok, parent);
}

void MessageBox::information(const QString &text, QWidget *parent)
{
    show(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok, parent);
}

QString MessageBox::MessageText()
{
    return lastText;
}

void MessageBox::setAnswerer(Answerer a)
{
    answerer = std::move(a);
}
