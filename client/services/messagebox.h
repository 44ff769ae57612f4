#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

// Every message box of the client goes through here. The text is kept as MessageText first;
// tests install an answerer and no box is shown.
//
// A client runs for months on a PC that nobody watches: a box that informs (notify, critical and
// information while the client runs) never waits for a click, and every box, also one waiting
// for an answer, is closed at once by closeAll when a termination request arrives. A box opens
// over the window it belongs to, in front of it: its parent's window (or, while that is hidden, the
// nearest shown window that owns it), else the window active when it was shown.
class MessageBox
{
public:
    struct Shown
    {
        QMessageBox::Icon icon;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        bool waits = true;         // the caller waits for the answer (false: the box only informs)
        QWidget *parent = nullptr; // the window the box opens over
        QString title = {};        // the box's caption; empty: the program's name
    };
    using Answerer = std::function<QMessageBox::StandardButton(const Shown &)>;

    // Asks and waits for the answer (the client's timers go on meanwhile). After closeAll, or
    // once the client is ending, returns the box's escape answer at once (NoButton without one).
    static QMessageBox::StandardButton show(QMessageBox::Icon icon, const QString &text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                            QWidget *parent = nullptr);
    // As show, under a caption of its own instead of the program's name.
    static QMessageBox::StandardButton ask(const QString &title, QMessageBox::Icon icon, const QString &text,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                           QWidget *parent = nullptr);
    // Informs without waiting: the box stays up until it is clicked or closeAll, and the caller
    // goes on at once.
    static void notify(QMessageBox::Icon icon, const QString &text, QWidget *parent = nullptr);
    // As notify, in place of the box shown earlier under the same key while that one is still up:
    // a newer result replaces the message of the older instead of stacking on it.
    static void notifyReplacing(const QString &key, QMessageBox::Icon icon, const QString &text,
                                QWidget *parent = nullptr);
    // Fatal start-up failures: the program ends after the box (which waits, unless the client
    // is ending). With closeAfterMs, the box also closes by itself after that long, so that a PC
    // nobody watches is not left with the box up.
    static void critical(const QString &text, QWidget *parent = nullptr, int closeAfterMs = 0);
    // Refusals, notices and failed checks: informs without waiting.
    static void information(const QString &text, QWidget *parent = nullptr);

    // The text of the box shown last (or being shown).
    static QString MessageText();

    // Closes every box still up; a box waiting for an answer returns its escape answer. With
    // ending set, later boxes no longer wait either (the client is closing).
    static void closeAll(bool ending = true);
    // Boxes whose callers are waiting for an answer right now.
    static int waiting();
    // Boxes on the screen (waiting or not).
    static int open();
    // Start-up and tests: boxes wait again.
    static void resetEnding();

    // Tests: answer boxes without showing them; an empty answerer shows real boxes again.
    static void setAnswerer(Answerer answerer);

private:
    static QMessageBox::StandardButton waitForAnswer(const QString &title, QMessageBox::Icon icon,
                                                     const QString &text, QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton, QWidget *parent,
                                                     int closeAfterMs);
};
