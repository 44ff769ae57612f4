/*
 * A tool window for one area that clears the area's preset in the engine's table, queues a
 * question for the current preset, and one second later shows whatever preset the table then
 * holds. "Go" queues a recall of the preset typed or picked in the combo. Both packets go through
 * the engine's own transmit queue.
 */
#include "areapresetcontrolform.h"

#include "areapresettable.h"
#include "numbertext.h"
#include "serverengine.h"
#include "servermessagebox.h"
#include "velonpacket.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

AreaPresetControlForm::AreaPresetControlForm(ServerEngine *engine, int area, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_engine(engine)
    , m_area(area)
{
    setObjectName(QStringLiteral("AreaPresetControlForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    PresetCombo = new QComboBox(this);
    PresetCombo->setObjectName(QStringLiteral("PresetCombo"));
    PresetCombo->setEditable(true);
    for (int p = 1; p <= 48; ++p)
        PresetCombo->addItem(QString::number(p));
    PresetCombo->setEditText(Checking);
    GoButton = new QPushButton(QStringLiteral("Go"), this);
    GoButton->setObjectName(QStringLiteral("GoButton"));
    layout->addWidget(PresetCombo, 1);
    layout->addWidget(GoButton);
    resize(2250 / 15, 465 / 15);
    connect(GoButton, &QPushButton::clicked, this, &AreaPresetControlForm::GoButton_Click);

    // The area's preset is forgotten until the bus answers the question.
    m_engine->areas()->setPreset(m_area, 0);
    // Because the preset was cleared first, a preset still 0 at the timeout shows as no response.
    m_engine->queueOwnPacket(askPresetPacket(m_area));
    RequestTimeOutTimer.setSingleShot(true);
    RequestTimeOutTimer.setInterval(1000);
    connect(&RequestTimeOutTimer, &QTimer::timeout, this, &AreaPresetControlForm::RequestTimeOutTimer_Timer);
    RequestTimeOutTimer.start();
}

QByteArray AreaPresetControlForm::askPresetPacket(int area)
{
    return VelonPacket::logical(quint8(area), 0, VelonPacket::AskCurrentPreset, 0, 0);
}

QByteArray AreaPresetControlForm::recallPacket(int area, int preset)
{
    // Presets are numbered from 1 on screen and from 0 in the packet: preset 1 goes out as byte 0,
    // preset 256 as byte 255.
    return VelonPacket::logical(quint8(area), quint8(preset - 1), VelonPacket::SelectPreset, 0, 0);
}

void AreaPresetControlForm::RequestTimeOutTimer_Timer()
{
    RequestTimeOutTimer.stop();
    const int preset = m_engine->areas()->preset(m_area);
    // A 0 here means nothing has set the area's preset since the constructor cleared it.
    PresetCombo->setEditText(preset ? QString::number(preset) : NoResponse);
}

void AreaPresetControlForm::GoButton_Click()
{
    // The combo is editable, so a typed value beyond the listed 48, up to 256, is accepted too.
    const int preset = NumberText::leadingInt(PresetCombo->currentText());
    // The data byte carries presets 1 to 256; anything else cannot be sent.
    if (preset < 1 || preset > 256) {
        ServerMessageBox::show(this, QMessageBox::Information, QStringLiteral("You need to select a Preset from the list"));
        return;
    }
    m_engine->queueOwnPacket(recallPacket(m_area, preset));
}

void AreaPresetControlForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Closing also deletes the window, which clears the diagnostics form's guarded pointer to it.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        close();
}
