/*
 * Builds the naming dialog: a heading of what is named and its number, a text box prefilled with
 * the current name, and Save and Cancel buttons. Saving goes through the handler, which decides
 * whether the dialog accepts.
 */
#include "inputform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

InputForm::InputForm(const QString &what, int number, const QString &currentName, SaveHandler save,
                     QWidget *parent)
    : QDialog(parent), Label1(new QLabel(what, this)), Label2(new QLabel(QString::number(number), this)),
      inputtextbox(new QLineEdit(currentName, this)),
      SaveButton(new QPushButton(QStringLiteral("Save"), this)),
      CancelButton(new QPushButton(QStringLiteral("Cancel"), this)), m_save(std::move(save))
{
    setObjectName(QStringLiteral("InputForm"));
    setWindowTitle(QStringLiteral("Input "));
    // The dialog deletes itself once closed, so the opener must not use the pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    inputtextbox->setObjectName(QStringLiteral("inputtextbox"));
    inputtextbox->setMinimumWidth(260);
    // With auto-default off, neither button becomes the default when focused, so Enter is left to
    // the text box's returnPressed.
    SaveButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    auto *heading = new QHBoxLayout;
    heading->addWidget(Label1);
    heading->addWidget(Label2);
    heading->addStretch(1);
    grid->addLayout(heading, 0, 0, 1, 2);
    grid->addWidget(inputtextbox, 1, 0, 1, 2);
    grid->addWidget(SaveButton, 2, 0);
    grid->addWidget(CancelButton, 2, 1);

    // Enter in the text box saves; the key goes no further.
    connect(inputtextbox, &QLineEdit::returnPressed, this, &InputForm::SaveButton_Click);
    connect(SaveButton, &QPushButton::clicked, this, &InputForm::SaveButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void InputForm::SaveButton_Click()
{
    // With no handler the text is accepted as it stands; a handler returning false keeps the
    // dialog open with the text for another try.
    if (!m_save || m_save(inputtextbox->text()))
        accept();
}
