/*
 * Builds the "Add New Sensor" window and turns what it holds into one new sensor row. The
 * constructor lays out the two boxes and wires Ok, Enter and Cancel. signOnHeard fills the box
 * number while Listen is ticked. SaveButton_Click checks the number, fills an empty description
 * and asks SensorStore to add the row: it closes the window on success or on a duplicate, and
 * keeps it open when the write fails. closeEvent tells listeners about every close.
 */
#include "addnewsensorform.h"

#include "messagebox.h"
#include "numbertext.h"
#include "sensorstore.h"
#include "sensortable.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

AddNewSensorForm::AddNewSensorForm(const QSqlDatabase &db, QWidget *parent)
    : QWidget(parent, Qt::Window), m_db(db), m_box(new QLineEdit(this)), m_description(new QLineEdit(this)),
      m_listen(new QCheckBox(QStringLiteral("Listen for Sign-on"), this)),
      m_save(new QPushButton(QStringLiteral("Ok"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("AddNewSensorForm"));
    setWindowTitle(QStringLiteral("Add New Sensor"));
    // Closing the window also deletes it, so the closed signal is the last thing it sends.
    setAttribute(Qt::WA_DeleteOnClose);
    m_box->setObjectName(QStringLiteral("Boxnumbertextbox"));
    m_box->setToolTip(
        QStringLiteral("Either enter the box number if known, or reset the sensor to automatically sign on"));
    m_description->setObjectName(QStringLiteral("DescriptionTextBox"));
    m_description->setToolTip(QStringLiteral("English Description of sensor or location"));
    m_listen->setObjectName(QStringLiteral("ListenCheck"));
    m_save->setObjectName(QStringLiteral("SaveButton"));
    m_cancel->setObjectName(QStringLiteral("CancelButton"));

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Box #"), m_box);
    form->addRow(QStringLiteral("Location/Desc"), m_description);
    form->addRow(m_listen);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    form->addRow(buttons);

    connect(m_save, &QPushButton::clicked, this, &AddNewSensorForm::SaveButton_Click);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    // Enter in either box saves.
    connect(m_box, &QLineEdit::returnPressed, this, &AddNewSensorForm::SaveButton_Click);
    connect(m_description, &QLineEdit::returnPressed, this, &AddNewSensorForm::SaveButton_Click);
}

void AddNewSensorForm::signOnHeard(int box)
{
    // A sign-on fills the box only while Listen is ticked, and it overwrites whatever was typed
    // there.
    if (m_listen->isChecked())
        m_box->setText(QString::number(box));
}

void AddNewSensorForm::SaveButton_Click()
{
    // Whatever leadingNumber gives 0 for is refused as no box number, and that includes a typed 0.
    const double number = NumberText::leadingNumber(m_box->text());
    if (number == 0) {
        MessageBox::show(QMessageBox::Critical,
                         QStringLiteral("you need to enter a box number for the sensor"), QMessageBox::Ok,
                         QMessageBox::NoButton, this);
        return;
    }
    // A box number is one byte of the bus request: 1 to 255 and whole.
    if (number != int(number) || !SensorTable::isBox(int(number))) {
        MessageBox::show(QMessageBox::Critical,
                         QStringLiteral("A sensor's box number is a whole number from 1 to 255"),
                         QMessageBox::Ok, QMessageBox::NoButton, this);
        return;
    }
    const int box = int(number);
    // The default description uses the box text as typed, not the parsed number: a typed 7 gives
    // "Box 7".
    if (m_description->text().isEmpty())
        m_description->setText(QStringLiteral("Box ") + m_box->text());

    QString error;
    // A SensorStore is made for this one call on the form's connection.
    switch (SensorStore(m_db).addSensor(box, m_description->text(), &error)) {
    // A duplicate shows its message and then falls through to close(), the same as a success.
    case SensorStore::Result::Duplicate:
        MessageBox::show(
            QMessageBox::Critical,
            QStringLiteral("This box number has already been entered in the Database, you can not add "
                           "it again"),
            QMessageBox::Ok, QMessageBox::NoButton, this);
        break;
    case SensorStore::Result::Failed: {
        // Nothing more is written; the window stays open so the operator can try again.
        const QString message = QStringLiteral("The sensor %1 was not added: %2").arg(box).arg(error);
        // Listeners get the same text the message box shows, and they get it before the box
        // appears.
        emit failed(message);
        MessageBox::show(QMessageBox::Critical, message, QMessageBox::Ok, QMessageBox::NoButton, this);
        return;
    }
    default:
        break;
    }
    close();
}

void AddNewSensorForm::closeEvent(QCloseEvent *event)
{
    // This is emitted however the window closes: by Ok, by Cancel or by the window frame.
    emit closed();
    event->accept();
}
