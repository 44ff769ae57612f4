#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

// Every message box of the client goes through here. The text is kept as MessageText first;
// tests install an answerer and no box is shown.
class MessageBox
{
public:
    struct Shown
    {
        QMessageBox::Icon icon;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    };
    using Answerer = std::function<QMessageBox::StandardButton(const Shown &)>;

    static QMessageBox::StandardButton show(QMessageBox::Icon icon, const QString &text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                            QWidget *parent = nullptr);
    // Fatal start-up failures: the program ends after the box.
    static void critical(const QString &text, QWidget *parent = nullptr);
    // Refusals, notices and failed checks.
    static void information(const QString &text, QWidget *parent = nullptr);

    // The text of the box shown last (or being shown).
    static QString MessageText();

    // Tests: answer boxes without showing them; an empty answerer shows real boxes again.
    static void setAnswerer(Answerer answerer);
};
