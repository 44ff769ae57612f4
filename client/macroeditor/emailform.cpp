/*
 * Edits stored emails (name, recipients, subject and message) through EmailStore. The editable
 * list holds names with their row keys as data. pickedId gives a key only while the shown text
 * equals the picked entry, so a retyped name saves as a new row. Form_Load reloads only the list;
 * empty also clears the three fields. A successful save or delete emits emailsChanged and resets
 * the form, while a failed save keeps the fields so they can be put right.
 */
#include "emailform.h"

#include "emailstore.h"
#include "messagebox.h"
#include "vantorelmodule.h"

#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

EmailForm::EmailForm(Services services, QWidget *owner)
    : QWidget(owner, Qt::Window), m_services(std::move(services))
{
    setObjectName(QStringLiteral("emailForm"));
    setWindowTitle(QStringLiteral("email"));
    emailcombo = new QComboBox(this);
    emailcombo->setObjectName(QStringLiteral("emailcombo"));
    emailcombo->setEditable(true);
    // Names typed and entered are not added to the list; it changes only through Form_Load.
    emailcombo->setInsertPolicy(QComboBox::NoInsert);
    // A name typed exactly as stored picks that entry; one that differs only in letter case is a
    // new name, which the store refuses as a duplicate.
    emailcombo->completer()->setCaseSensitivity(Qt::CaseSensitive);
    RecipientTextbox = new QLineEdit(this);
    subjecttextbox = new QLineEdit(this);
    // "Message" only labels the empty box: as text it would end up in front of what is typed.
    Messagetextbox = new QPlainTextEdit(this);
    // Because this is only placeholder text, toPlainText gives only what was typed.
    Messagetextbox->setPlaceholderText(QStringLiteral("Message"));
    NewButton = new QPushButton(QStringLiteral("New"), this);
    Deletebutton = new QPushButton(QStringLiteral("Delete"), this);
    OkButton = new QPushButton(QStringLiteral("Ok"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("email name"), emailcombo);
    form->addRow(QStringLiteral("Recipients"), RecipientTextbox);
    form->addRow(QStringLiteral("Subject"), subjecttextbox);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {NewButton, Deletebutton, OkButton, CancelButton})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Messagetextbox, 1);
    layout->addLayout(buttons);

    connect(emailcombo, &QComboBox::activated, this, &EmailForm::emailcombo_Click);
    connect(emailcombo->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString clean = VantorelModule::CleanName(emailcombo->currentText());
        if (clean != emailcombo->currentText())
            emailcombo->setEditText(clean);
    });
    connect(NewButton, &QPushButton::clicked, this, &EmailForm::NewButton_Click);
    connect(Deletebutton, &QPushButton::clicked, this, &EmailForm::Deletebutton_Click);
    connect(OkButton, &QPushButton::clicked, this, &EmailForm::OkButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::close);
    resize(480, 360);
}

EmailForm::~EmailForm()
{
    // The window going away takes the focus from the name box, which then reports that its editing
    // finished: nothing of that may reach this half-destroyed form.
    emailcombo->lineEdit()->disconnect(this);
}

void EmailForm::Form_Load()
{
    emailcombo->clear();
    for (const EmailStore::Email &e : EmailStore(m_services.database()).emails())
        emailcombo->addItem(e.name, e.id);
    emailcombo->setCurrentIndex(-1);
    emailcombo->setEditText(QString());
}

qint64 EmailForm::pickedId() const
{
    const int i = emailcombo->currentIndex();
    return i >= 0 && emailcombo->itemText(i) == emailcombo->currentText()
               ? emailcombo->itemData(i).toLongLong()
               : 0;
}

void EmailForm::empty()
{
    RecipientTextbox->clear();
    subjecttextbox->clear();
    Messagetextbox->clear();
    Form_Load();
}

void EmailForm::emailcombo_Click()
{
    // The fields change only when the store returns an email for the picked key.
    if (const auto e = EmailStore(m_services.database()).email(pickedId())) {
        RecipientTextbox->setText(e->recipients);
        subjecttextbox->setText(e->subject);
        Messagetextbox->setPlainText(e->message);
    }
}

void EmailForm::NewButton_Click()
{
    empty();
}

void EmailForm::OkButton_Click()
{
    EmailStore store(m_services.database());
    // An id of 0 from pickedId makes the save add a row.
    EmailStore::Email e{pickedId(), VantorelModule::CleanName(emailcombo->currentText()),
                        RecipientTextbox->text(), subjecttextbox->text(), Messagetextbox->toPlainText()};
    QString why;
    // Only Saved clears the form; every other outcome returns with the fields as they were.
    switch (store.save(e, &why)) {
    case EmailStore::Outcome::Saved:
        emit emailsChanged();
        empty();
        return;
    case EmailStore::Outcome::NoMessage:
        MessageBox::show(QMessageBox::Warning, why,
                         QMessageBox::Cancel | QMessageBox::Retry | QMessageBox::Ignore,
                         QMessageBox::NoButton, this);
        return;
    case EmailStore::Outcome::Duplicate:
    case EmailStore::Outcome::BadRecipient:
        MessageBox::information(why, this);
        return;
    case EmailStore::Outcome::Gone:
    case EmailStore::Outcome::Failed:
        if (m_services.reportError)
            m_services.reportError(
                QStringLiteral("The email \"%1\" could not be saved: %2").arg(e.name, why));
        MessageBox::show(QMessageBox::Warning, QStringLiteral("The email could not be saved: ") + why,
                         QMessageBox::Ok, QMessageBox::NoButton, this);
        return;
    // Any outcome not named above is shown as critical, with the store's own text.
    default:
        MessageBox::show(QMessageBox::Critical, why, QMessageBox::Ok, QMessageBox::NoButton, this);
        return;
    }
}

void EmailForm::Deletebutton_Click()
{
    EmailStore store(m_services.database());
    const QString name = emailcombo->currentText();
    QList<qint64> ids;
    // A picked entry deletes just that row. A typed name gathers every email whose name matches
    // without regard to case, so "Alarm" and "alarm" would both go.
    if (const qint64 picked = pickedId())
        ids << picked;
    else
        for (const EmailStore::Email &e : store.emails())
            if (e.name.compare(name, Qt::CaseInsensitive) == 0)
                ids << e.id;
    if (ids.isEmpty()) {
        empty();
        return;
    }
    int lines = 0;
    // The usage is summed over all the gathered emails.
    for (qint64 id : ids)
        lines += store.usage(id);
    QString question = QStringLiteral("Delete the email \"%1\"?").arg(name);
    if (lines > 0)
        question +=
            QStringLiteral("\n\nIt is sent by %1 macro line(s); they will send nothing until they are given "
                           "another email.")
                .arg(lines);
    if (MessageBox::show(QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                         this) != QMessageBox::Yes)
        return;
    QString why;
    // Deleting stops at the first email that fails. Any removed before it stay removed, and the
    // form is left as it is.
    for (qint64 id : ids) {
        if (!store.remove(id, &why)) {
            MessageBox::show(QMessageBox::Warning, QStringLiteral("The email could not be deleted: ") + why,
                             QMessageBox::Ok, QMessageBox::NoButton, this);
            return;
        }
    }
    emit emailsChanged();
    empty();
}
