/*
 * Builds the sensor properties window and its calibration loop. Each activation loads the sensor
 * named by the box label from SensorStore and asks it for a reading. 500 ms later the reading is
 * taken from SensorTable and the actual lux is derived from it; editing the actual lux then
 * derives the factor. Save and Delete go through SensorStore and report through failed and
 * changed.
 */
#include "sensorpropertiesform.h"

#include "datetext.h"
#include "messagebox.h"
#include "numbertext.h"
#include "sensorcalibration.h"
#include "sensorstore.h"
#include "sensortable.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

SensorPropertiesForm::SensorPropertiesForm(SensorTable &sensors, const QSqlDatabase &db, QWidget *parent)
    : QWidget(parent, Qt::Window), m_sensors(sensors), m_db(db), m_boxLabel(new QLabel(this)),
      m_description(new QLineEdit(this)), m_lux(new QLabel(this)), m_actual(new QLineEdit(this)),
      m_calibration(new QLabel(this)), m_lastCalibrated(new QLabel(this)),
      m_log(new QCheckBox(QStringLiteral("Log this sensor to file"), this)),
      m_refresh(new QPushButton(QStringLiteral("refresh"), this)),
      m_save(new QPushButton(QStringLiteral("Ok"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_delete(new QPushButton(QStringLiteral("Delete"), this))
{
    setObjectName(QStringLiteral("SensorPropertiesForm"));
    setWindowTitle(QStringLiteral("Sensor Properties"));
    // Closing deletes the window later, so the opener's QPointer goes null and a new window is
    // built next time.
    setAttribute(Qt::WA_DeleteOnClose);
    m_boxLabel->setObjectName(QStringLiteral("BoxnumberLabel"));
    m_description->setObjectName(QStringLiteral("DescriptionTextBox"));
    m_lux->setObjectName(QStringLiteral("Luxlabel"));
    m_actual->setObjectName(QStringLiteral("ActualLuxTextbox"));
    m_calibration->setObjectName(QStringLiteral("Calibrationlabel"));
    m_lastCalibrated->setObjectName(QStringLiteral("Lastcalibratedlabel"));
    m_log->setObjectName(QStringLiteral("LogThisSensorCheck"));
    m_refresh->setObjectName(QStringLiteral("RefreshButton"));
    m_save->setObjectName(QStringLiteral("SaveButton"));
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_delete->setObjectName(QStringLiteral("Deletebutton"));
    m_checkLux.setObjectName(QStringLiteral("checkluxtimer"));
    // Single shot: each refresh gives the reply 500 ms to arrive before the reading is shown.
    m_checkLux.setSingleShot(true);
    m_checkLux.setInterval(CheckLuxMs);

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Box #"), m_boxLabel);
    form->addRow(QStringLiteral("Location/Desc"), m_description);
    auto *luxRow = new QHBoxLayout;
    luxRow->addWidget(m_lux, 1);
    luxRow->addWidget(m_refresh);
    form->addRow(QStringLiteral("Lux"), luxRow);
    form->addRow(QStringLiteral("Actual Lux"), m_actual);
    form->addRow(QStringLiteral("Calibration Factor"), m_calibration);
    form->addRow(QStringLiteral("Last Calibrated"), m_lastCalibrated);
    form->addRow(m_log);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    form->addRow(buttons);
    resize(360, 260);

    connect(m_refresh, &QPushButton::clicked, this, &SensorPropertiesForm::RefreshButton_Click);
    connect(m_save, &QPushButton::clicked, this, &SensorPropertiesForm::SaveButton_Click);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_delete, &QPushButton::clicked, this, &SensorPropertiesForm::Deletebutton_Click);
    connect(&m_checkLux, &QTimer::timeout, this, &SensorPropertiesForm::checkluxtimer_Timer);
    // Every change of the actual lux recomputes the factor, including changes that luxShown makes.
    connect(m_actual, &QLineEdit::textChanged, this, &SensorPropertiesForm::actualChanged);
}

bool SensorPropertiesForm::event(QEvent *event)
{
    // Any activation, returning to the window included, reloads the stored values and so replaces
    // unsaved edits.
    if (event->type() == QEvent::WindowActivate)
        activate();
    return QWidget::event(event);
}

int SensorPropertiesForm::box() const
{
    // The sensor is always the one in the box label, which the opener sets.
    return NumberText::leadingInt(m_boxLabel->text());
}

void SensorPropertiesForm::activate()
{
    QString error;
    const std::optional<SensorStore::Sensor> sensor = SensorStore(m_db).sensor(box(), &error);
    if (!error.isEmpty())
        emit failed(QStringLiteral("The sensor %1 could not be read: %2").arg(box()).arg(error));
    // A missing sensor leaves the fields as they were, and the refresh still runs.
    if (sensor) {
        m_description->setText(sensor->description);
        // The values as loaded go to saveSensor alongside the edited ones.
        LoadedDescription = sensor->description;
        m_calibration->setText(QString::number(sensor->calibration));
        LoadedCalibration = sensor->calibration;
        m_lastCalibrated->setText(DateText::dateTime(sensor->lastCalibrated));
        m_log->setChecked(sensor->logged);
    }
    RefreshButton_Click();
}

void SensorPropertiesForm::RefreshButton_Click()
{
    // No request is sent while the label holds no positive box.
    if (box() <= 0)
        return;
    if (m_luxRequest)
        m_luxRequest(box());
    // Repeated clicks restart the timer, so the reading shows 500 ms after the last click.
    m_checkLux.start();
}

void SensorPropertiesForm::checkluxtimer_Timer()
{
    // Stopping here matters for direct calls; when fired, the single-shot timer has already
    // stopped.
    m_checkLux.stop();
    // Shows SensorTable's uncorrected reading for the box.
    m_lux->setText(QString::number(m_sensors.SensorLux(box())));
    luxShown();
}

void SensorPropertiesForm::luxShown()
{
    // e.g. reading 200 with factor 1.5 shows "300.000", which actualChanged then turns back into
    // the factor "1.500".
    m_actual->setText(SensorCalibration::actualText(NumberText::leadingNumber(m_lux->text()),
                                                    NumberText::leadingNumber(m_calibration->text())));
}

void SensorPropertiesForm::actualChanged()
{
    // A reading of 0 or less leaves the factor as it is.
    if (const std::optional<QString> factor = SensorCalibration::factorText(
            NumberText::leadingNumber(m_lux->text()), NumberText::leadingNumber(m_actual->text())))
        m_calibration->setText(*factor);
}

void SensorPropertiesForm::SaveButton_Click()
{
    QString error;
    // The factor saved is the label's text, so it carries factorText's three-decimal rounding.
    const SensorStore::Result result = SensorStore(m_db).saveSensor(
        box(), m_description->text(), NumberText::leadingNumber(m_calibration->text()), m_log->isChecked(),
        LoadedDescription, LoadedCalibration, &error);
    // On failure the window stays open with the edits, after a monitor line and a message.
    if (result == SensorStore::Result::Failed) {
        const QString message = QStringLiteral("The sensor %1 was not saved: %2").arg(box()).arg(error);
        emit failed(message);
        MessageBox::show(QMessageBox::Critical, message, QMessageBox::Ok, QMessageBox::NoButton, this);
        return;
    }
    // Under WA_DeleteOnClose, close only schedules deletion, so emitting afterwards still works.
    close();
    emit changed();
}

void SensorPropertiesForm::Deletebutton_Click()
{
    // No is the default button; a refusal just closes the window.
    if (MessageBox::show(QMessageBox::Question,
                         QStringLiteral("Are you sure you want to delete this sensor?"),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No, this) == QMessageBox::Yes) {
        QString error;
        if (SensorStore(m_db).deleteSensor(box(), &error) == SensorStore::Result::Failed)
            emit failed(QStringLiteral("The sensor %1 was not deleted: %2").arg(box()).arg(error));
        // changed is emitted even when the delete failed, so the list is refilled from what the
        // database still holds.
        emit changed();
    }
    close();
}
