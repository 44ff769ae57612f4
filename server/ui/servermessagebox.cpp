/*
 * Sends every server message box through one function-local answerer. When a test has installed
 * one, it answers each box from the icon and text alone, and no window appears. Otherwise an
 * OK-only box is shown modeless and deletes itself when closed. Any other set of buttons runs a
 * modal loop and returns the button pressed.
 */
#include "servermessagebox.h"

#include <QCoreApplication>

namespace {
ServerMessageBox::Answerer &answerer()
{
    static ServerMessageBox::Answerer instance;
    return instance;
}
} // namespace

namespace ServerMessageBox {

QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                 QMessageBox::StandardButtons buttons)
{
    if (answerer())
        return answerer()(icon, text);
    if (buttons == QMessageBox::Ok) {
        auto *box = new QMessageBox(icon, QCoreApplication::applicationName(), text, buttons, parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
        return QMessageBox::Ok;
    }
    QMessageBox box(icon, QCoreApplication::applicationName(), text, buttons, parent);
    return QMessageBox::StandardButton(box.exec());
}

bool ask(QWidget *parent, const QString &text)
{
    return show(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void setAnswerer(Answerer a)
{
    answerer() = std::move(a);
}

} // namespace ServerMessageBox
