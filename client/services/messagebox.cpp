#include "messagebox.h"

#include <QApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace {
QString lastText;
MessageBox::Answerer answerer;
QList<QPointer<QMessageBox>> openBoxes;
int waitingBoxes = 0;
bool ending = false;

// The window a box opens over: its parent's window, or the active one when it names none. A hidden
// window cannot hold a box up (a window manager may stack a box of a hidden window anywhere, under
// the window in front, too): the nearest shown window that owns it does. A window not shown yet
// (the main window during start-up) keeps its boxes: they come up with it.
QWidget *ownerOf(QWidget *parent)
{
    if (!parent)
        return QApplication::activeWindow();
    for (QWidget *window = parent->window(); window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
        if (window->isVisible())
            return window;
    }
    return parent->window();
}

// A new box goes in front of its window and takes the keyboard, also where the window manager
// would leave a new window behind the one the operator was using. It comes to the front again each
// time its window is shown: a window manager maps a window shown after its box (the main window at
// the end of start-up, or back from the tray) on top of it.
void bringToFront(QMessageBox *box)
{
    box->show();
    box->raise();
    box->activateWindow();
    QWidget *owner = box->parentWidget();
    if (!owner)
        return;
    owner->winId(); // the window's handle exists before it is shown
    QObject::connect(
        owner->windowHandle(), &QWindow::visibleChanged, box,
        [box, owner](bool shown) {
            if (!shown || !box->isVisible())
                return;
            // Placed while its window had no place yet: it moves over the window.
            if (!owner->frameGeometry().contains(box->frameGeometry().center()))
                box->move(owner->frameGeometry().center() - box->rect().center());
            box->raise();
            box->activateWindow();
        },
        Qt::QueuedConnection);
}

QMessageBox *makeBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                     QMessageBox::StandardButtons buttons, QWidget *owner)
{
    // Over its window, not at the corner of the screen: a dialog with a parent is centred on it.
    auto *box = new QMessageBox(icon, title.isEmpty() ? QApplication::applicationDisplayName() : title, text,
                                buttons, owner);
    openBoxes.removeAll(QPointer<QMessageBox>());
    openBoxes.append(box);
    return box;
}
} // namespace

QMessageBox::StandardButton MessageBox::show(QMessageBox::Icon icon, const QString &text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton, QWidget *parent)
{
    return ask(QString(), icon, text, buttons, defaultButton, parent);
}

QMessageBox::StandardButton MessageBox::ask(const QString &title, QMessageBox::Icon icon, const QString &text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton, QWidget *parent)
{
    return waitForAnswer(title, icon, text, buttons, defaultButton, parent, 0);
}

QMessageBox::StandardButton MessageBox::waitForAnswer(const QString &title, QMessageBox::Icon icon,
                                                      const QString &text, QMessageBox::StandardButtons buttons,
                                                      QMessageBox::StandardButton defaultButton, QWidget *parent,
                                                      int closeAfterMs)
{
    lastText = text;
    if (icon == QMessageBox::Critical)
        qWarning("%s", qPrintable(text)); // also in the journal when the client ends after the box
    QWidget *owner = ownerOf(parent);
    if (answerer)
        return answerer(Shown{icon, text, buttons, defaultButton, true, owner, title});
    if (ending)
        return QMessageBox::NoButton;

    QPointer<QMessageBox> box = makeBox(icon, title, text, buttons, owner);
    if (defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(defaultButton);
    box->setWindowModality(Qt::ApplicationModal);
    if (closeAfterMs > 0)
        QTimer::singleShot(closeAfterMs, box, [box] { box->done(QMessageBox::NoButton); });
    ++waitingBoxes;
    bringToFront(box);
    box->exec();
    --waitingBoxes;
    // Closed by closeAll (or with its owner): no button was clicked.
    const auto result =
        box && box->clickedButton() ? box->standardButton(box->clickedButton()) : QMessageBox::NoButton;
    delete box.data();
    return result;
}

// The box of notify; none when an answerer took it or the client is ending.
static QMessageBox *notifyBox(QMessageBox::Icon icon, const QString &text, QWidget *parent)
{
    lastText = text;
    if (icon == QMessageBox::Critical)
        qWarning("%s", qPrintable(text));
    QWidget *owner = ownerOf(parent);
    if (answerer) {
        answerer(MessageBox::Shown{icon, text, QMessageBox::Ok, QMessageBox::Ok, false, owner});
        return nullptr;
    }
    if (ending)
        return nullptr;
    QMessageBox *box = makeBox(icon, QString(), text, QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    bringToFront(box);
    return box;
}

void MessageBox::notify(QMessageBox::Icon icon, const QString &text, QWidget *parent)
{
    notifyBox(icon, text, parent);
}

void MessageBox::notifyReplacing(const QString &key, QMessageBox::Icon icon, const QString &text,
                                 QWidget *parent)
{
    static QHash<QString, QPointer<QMessageBox>> shownUnder;
    if (QPointer<QMessageBox> older = shownUnder.take(key))
        older->close();
    if (QMessageBox *box = notifyBox(icon, text, parent))
        shownUnder.insert(key, box);
}

void MessageBox::critical(const QString &text, QWidget *parent, int closeAfterMs)
{
    waitForAnswer(QString(), QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok, parent, closeAfterMs);
}

void MessageBox::information(const QString &text, QWidget *parent)
{
    notify(QMessageBox::Information, text, parent);
}

QString MessageBox::MessageText()
{
    return lastText;
}

void MessageBox::closeAll(bool clientEnding)
{
    if (clientEnding)
        ending = true;
    const QList<QPointer<QMessageBox>> boxes = openBoxes;
    for (const QPointer<QMessageBox> &box : boxes) {
        if (!box)
            continue;
        if (box->testAttribute(Qt::WA_DeleteOnClose))
            box->close();
        else
            box->done(QMessageBox::NoButton); // the waiting caller gets no answer
    }
}

int MessageBox::waiting()
{
    return waitingBoxes;
}

int MessageBox::open()
{
    int count = 0;
    for (const QPointer<QMessageBox> &box : std::as_const(openBoxes))
        count += box && box->isVisible() ? 1 : 0;
    return count;
}

void MessageBox::resetEnding()
{
    ending = false;
}

void MessageBox::setAnswerer(Answerer a)
{
    answerer = std::move(a);
}
