#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// Every message box of the server goes through here, titled with the program's name. Tests
// install an answerer, so that no box waits for a human and each text can be checked.
namespace ServerMessageBox {

using Answerer = std::function<QMessageBox::StandardButton(QMessageBox::Icon icon, const QString &text)>;

// A notice with OK alone does not wait: it opens and the work goes on (nobody may be at a server
// PC, and an invisible box would otherwise hold the server). With other buttons it waits.
QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok);
// A question with Yes and No.
bool ask(QWidget *parent, const QString &text);

// Tests only: answer every box without showing it (an empty answerer shows them again).
void setAnswerer(Answerer answerer);

} // namespace ServerMessageBox
