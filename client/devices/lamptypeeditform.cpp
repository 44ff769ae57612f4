/*
 * Applies the edit window's entries to the one fitting type it was opened for. Enter passes the
 * description the form was opened with, the new description and the wattage text to
 * LampStore::changeFittingType. When that works, the form emits changed and closes.
 */
#include "lamptypeeditform.h"

#include "lampstore.h"
#include "messagebox.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

// OldDescription keeps the description the form opened with. It stays the key passed to
// changeFittingType even after the text box has been edited.
LampTypeEditForm::LampTypeEditForm(const QSqlDatabase &db, const QString &description, const QString &wattage,
                                   QWidget *parent)
    : QWidget(parent, Qt::Window), OldDescription(description), m_db(db),
      m_description(new QLineEdit(description, this)), m_wattage(new QLineEdit(wattage, this)),
      m_enter(new QPushButton(QStringLiteral("Enter"), this))
{
    setObjectName(QStringLiteral("LampTypeEditForm"));
    setWindowTitle(QStringLiteral("Edit"));
    // Closing deletes the window, so each form serves one edit only.
    setAttribute(Qt::WA_DeleteOnClose);
    m_description->setObjectName(QStringLiteral("LampDescTextBox"));
    m_wattage->setObjectName(QStringLiteral("RatedWattageTextBox"));
    m_enter->setObjectName(QStringLiteral("enterbutton"));
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Lamp Description"), m_description);
    form->addRow(QStringLiteral("Wattage"), m_wattage);
    form->addRow(m_enter);
    connect(m_enter, &QPushButton::clicked, this, &LampTypeEditForm::enterbutton_Click);
}

void LampTypeEditForm::enterbutton_Click()
{
    const LampStore store(m_db);
    QString message;
    switch (store.changeFittingType(OldDescription, m_description->text(), m_wattage->text())) {
    case LampStore::Result::Done:
    // Missing is handled like Done: changed is still emitted so the owner reloads its list, and
    // the window closes.
    case LampStore::Result::Missing:
        emit changed();
        close();
        return;
    case LampStore::Result::Invalid:
        message = QStringLiteral("A lamp type needs a description and a wattage above 0");
        break;
    case LampStore::Result::Duplicate:
        message = QStringLiteral("That Fitting Type already exists");
        break;
    // Failed lands here, with the store's reason added to the message.
    default:
        message = QStringLiteral("The lamp type was not changed: ") + store.lastError();
        break;
    }
    // The window stays open so that the entry can be put right.
    MessageBox::information(message, this);
}
