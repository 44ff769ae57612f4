/*
 * A small tool window for one area of a plan indicator: a preset list with Go and, once expanded,
 * one row per channel with a slider or On/Off buttons, a percentage and a flash option. open asks
 * the area for its current preset and polls the bus state until the list can show it, and the
 * first show builds the rows from the indicator's channel table. Slider moves, button clicks and
 * the flash timer all send levels through sendRow, while setSliderQuietly moves a slider without
 * sending. Refresh asks each channel for its level and waits, and losing focus to another window
 * restores a blinking channel and closes the window.
 */
#include "floatingpresetcomboform.h"

#include "areapresetnames.h"
#include "busstate.h"
#include "clientsettings.h"
#include "configdatabase.h"
#include "directcontrol.h"
#include "indicatorchannels.h"
#include "levelcommands.h"
#include "messagebox.h"
#include "numberedlist.h"
#include "velonpacket.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {
// Geometry is kept in twips and divided by 15 into pixels, e.g. 3600 twips gives 240 px; integer
// division drops any remainder.
QRect twips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}
// Window heights in twips: before the rows are built, with the rows hidden, and the fixed part
// added to the rows' total when they are shown.
constexpr int LoadedTwips = 1035;
constexpr int CollapsedTwips = 1040;
constexpr int ExpandedExtraTwips = 1735;
constexpr int WidthTwips = 4200;
constexpr int NameTwips = 1575;
// The name boxes grow with the longest name up to this width; a longer one shows its start and
// the whole name in its tooltip.
constexpr int WidestNamePixels = 300;
} // namespace

FloatingPresetComboForm::FloatingPresetComboForm(const ControlServices &services, int area,
                                                 qint64 planIndicatorId, QWidget *parent)
    : QWidget(parent, Qt::Tool), PresetCombo(new QComboBox(this)),
      GoButton(new QPushButton(QStringLiteral("Go"), this)),
      ChannelsButton(new QPushButton(QStringLiteral("Channels"), this)),
      RefreshButton(new QPushButton(QStringLiteral("Refresh"), this)),
      SavetoPresetButton(new QPushButton(QStringLiteral("Save to Preset"), this)),
      Picture1(new QWidget(this)), m_services(services), m_area(area), m_planIndicatorId(planIndicatorId)
{
    setObjectName(QStringLiteral("FloatingPresetComboForm"));
    PresetCombo->setObjectName(QStringLiteral("PresetCombo"));
    PresetCombo->setEditable(true);
    PresetCombo->setInsertPolicy(QComboBox::NoInsert);
    PresetCombo->setMaxVisibleItems(20);
    PresetCombo->setGeometry(twips(0, 0, 3600, 315));
    GoButton->setGeometry(twips(3600, 0, 600, 315));
    ChannelsButton->setGeometry(twips(0, 330, 4200, 300));
    RefreshButton->setGeometry(twips(0, 645, 2100, 300));
    SavetoPresetButton->setGeometry(twips(2100, 645, 2100, 300));
    Picture1->setGeometry(twips(0, 960, 4200, 0));
    ChannelsButton->setEnabled(false);
    setFixedWidth(4200 / 15);
    setHeight(LoadedTwips);
    // With no settings object the save button is shown.
    SavetoPresetButton->setVisible(!m_services.settings || m_services.settings->userCanSaveLevels);

    // Preset poll every 150 ms, flash toggle every second, and a 200 ms resend of a held slider's
    // value.
    CheckPresetTimer.setInterval(150);
    Flashchanneltimer.setInterval(1000);
    ScrollIntervalTimer.setInterval(200);
    connect(&CheckPresetTimer, &QTimer::timeout, this, &FloatingPresetComboForm::CheckPresetTimer_Timer);
    connect(&Flashchanneltimer, &QTimer::timeout, this, &FloatingPresetComboForm::Flashchanneltimer_Timer);
    // While a slider is held its current value is sent again every 200 ms, even when it has not
    // moved.
    connect(&ScrollIntervalTimer, &QTimer::timeout, this, [this] {
        if (m_heldRow > 0)
            sendRow(m_heldRow, VelonPacket::percentLevel(m_rows.at(m_heldRow - 1).LevelScroll->value()));
    });
    Flashchanneltimer.start();
    connect(GoButton, &QPushButton::clicked, this, &FloatingPresetComboForm::GoButton_Click);
    connect(ChannelsButton, &QPushButton::clicked, this, &FloatingPresetComboForm::ChannelsButton_Click);
    connect(RefreshButton, &QPushButton::clicked, this, &FloatingPresetComboForm::RefreshButton_Click);
    connect(SavetoPresetButton, &QPushButton::clicked, this,
            &FloatingPresetComboForm::SavetoPresetButton_Click);
}

void FloatingPresetComboForm::open(const QString &areaName)
{
    // ControlWindows calls this before show: it sends the request, starts the poll and fills the
    // list the poll selects from.
    m_services.directControl->AskforCurrentPreset(m_area);
    CheckPresetTimer.start();
    setWindowTitle(QStringLiteral("Area %1:  %2").arg(m_area).arg(areaName));
    const QMap<int, QString> names = AreaPresetNames(ConfigDatabase::db()).presetNames(m_area);
    NumberedList::fill(PresetCombo, 1, AreaPresetNames::LastPreset, names);
    PresetCombo->setCurrentIndex(-1);
    // The edit text reads "checking..." with no entry chosen, so Go ignores it until the poll or
    // the operator picks a preset.
    PresetCombo->setEditText(QStringLiteral("checking..."));
}

void FloatingPresetComboForm::setHeight(int height)
{
    setFixedHeight(height / 15);
    // The row area keeps its fixed top and takes what is left of the height, never below 0:
    // collapsed, 1040/15 = 69 px less its top of 64 leaves 5 px.
    Picture1->resize(Picture1->width(), std::max(0, height / 15 - Picture1->y()));
}

void FloatingPresetComboForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The rows are built once, on the first show, after open has filled the preset list.
    if (!m_built)
        build();
}

void FloatingPresetComboForm::build()
{
    m_built = true;
    setHeight(CollapsedTwips);
    m_channelsShown = false;
    Picture1->hide(); // the rows show only when expanded
    // Each row's label is its channel number alone, or "channel: name" when the name holds more
    // than spaces.
    const QList<IndicatorChannels::Row> rows =
        IndicatorChannels(ConfigDatabase::db()).rows(m_planIndicatorId, m_area);
    QStringList names;
    for (const IndicatorChannels::Row &data : rows) {
        const QString named = data.name.trimmed().isEmpty() ? QString() : data.name;
        names << (named.isEmpty() ? QString::number(data.channel)
                                  : QStringLiteral("%1: %2").arg(data.channel).arg(named));
    }
    const Columns columns = layColumns(names);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const IndicatorChannels::Row &data = rows.at(i);
        const int r = int(i) + 1;
        // Rows stack RowTwips apart from the top of the row area.
        const int top = (r - 1) * RowTwips / 15;
        const int height = 285 / 15;
        Row row;
        row.channel = data.channel;
        const QString named = data.name.trimmed().isEmpty() ? QString() : data.name;
        row.ChannelNameTextBox = new QLineEdit(names.at(i), Picture1);
        row.ChannelNameTextBox->setReadOnly(true);
        row.ChannelNameTextBox->setToolTip(named);
        row.ChannelNameTextBox->setCursorPosition(0);
        row.ChannelNameTextBox->setGeometry(0, top, columns.name, height);
        row.LevelScroll = new QSlider(Qt::Horizontal, Picture1);
        row.LevelScroll->setRange(0, 100);
        row.LevelScroll->setGeometry(columns.slider, top, 1695 / 15, height);
        row.LevelScroll->setToolTip(named.isEmpty()
                                        ? QStringLiteral("Channel %1").arg(data.channel)
                                        : QStringLiteral("Channel %1: %2").arg(data.channel).arg(named));
        row.OffButton = new QPushButton(QStringLiteral("Off"), Picture1);
        row.OffButton->setGeometry(columns.slider + 120 / 15, top, 735 / 15, height);
        row.OnButton = new QPushButton(QStringLiteral("On"), Picture1);
        row.OnButton->setGeometry(columns.slider + 840 / 15, top, 735 / 15, height);
        row.PercentageLabel = new QLabel(QStringLiteral("0%"), Picture1);
        row.PercentageLabel->setGeometry(columns.percent, top, columns.percentWidth, height);
        row.FlashOption = new QRadioButton(Picture1);
        row.FlashOption->setAutoExclusive(false);
        row.FlashOption->setToolTip(QStringLiteral("Flash this Channel"));
        row.FlashOption->setGeometry(columns.flash, top, 300 / 15, height);
        // Built after the window is shown: every part shows by being told to.
        row.ChannelNameTextBox->show();
        row.PercentageLabel->show();
        row.FlashOption->show();
        // A switching channel gets Off and On buttons in place of the slider.
        row.LevelScroll->setVisible(!data.switching);
        row.OffButton->setVisible(data.switching);
        row.OnButton->setVisible(data.switching);
        m_rows << row;

        // r is 1-based and captured by value; m_rows is filled only here, once, so r - 1 stays a
        // valid index for the window's life.
        connect(row.LevelScroll, &QSlider::valueChanged, this, [this, r](int value) {
            m_rows.at(r - 1).PercentageLabel->setText(QString::number(value) + QLatin1Char('%'));
            // Changes made by code set m_codeChange, so only the operator's moves are sent from
            // here.
            if (!m_codeChange)
                sendRow(r, VelonPacket::percentLevel(value));
        });
        connect(row.LevelScroll, &QSlider::sliderPressed, this, [this, r] {
            m_heldRow = r;
            ScrollIntervalTimer.start();
        });
        connect(row.LevelScroll, &QSlider::sliderReleased, this, [this] {
            ScrollIntervalTimer.stop();
            m_heldRow = 0;
        });
        connect(row.OnButton, &QPushButton::clicked, this, [this, r] {
            m_rows.at(r - 1).PercentageLabel->setText(QStringLiteral("100%"));
            sendRow(r, 0);
        });
        connect(row.OffButton, &QPushButton::clicked, this, [this, r] {
            m_rows.at(r - 1).PercentageLabel->setText(QStringLiteral("0%"));
            sendRow(r, 255);
        });
        connect(row.FlashOption, &QRadioButton::clicked, this, [this, r] { FlashOption_Click(r); });
    }
    // With no channels the button stays disabled and the window stays at its collapsed height.
    ChannelsButton->setEnabled(!m_rows.isEmpty());
}

FloatingPresetComboForm::Columns FloatingPresetComboForm::layColumns(const QStringList &names)
{
    // From left to right: the name box as wide as the longest name needs, the slider (or the
    // Off and On buttons), the percentage with room for "100%" and the flash option. What the
    // names need beyond the usual width widens the window and its top lines as well.
    const QFontMetrics metrics = fontMetrics();
    // Each name needs its text width in the window's font plus two average characters and 8 px, no
    // less than the 105 px default and no more than 300.
    const int padding = 2 * metrics.averageCharWidth() + 8;
    int name = NameTwips / 15;
    for (const QString &text : names)
        name = std::max(name, std::min(WidestNamePixels, metrics.horizontalAdvance(text) + padding));
    Columns c;
    c.name = name;
    c.slider = name + 2;
    c.percent = c.slider + 1695 / 15 + 4;
    c.percentWidth = std::max(480 / 15, metrics.horizontalAdvance(QStringLiteral("100%")) + 4);
    c.flash = c.percent + c.percentWidth + 2;
    // E.g. a 105 px name column and a 32 px percentage column put flash at 258 and need 280 in
    // all, the usual width; a 172 px name column makes the window 347 wide and extra 67, which the
    // top controls take up.
    const int width = std::max(WidthTwips / 15, c.flash + 300 / 15 + 2);
    const int extra = width - WidthTwips / 15;
    setFixedWidth(width);
    PresetCombo->setGeometry(twips(0, 0, 3600, 315).adjusted(0, 0, extra, 0));
    GoButton->setGeometry(twips(3600, 0, 600, 315).translated(extra, 0));
    ChannelsButton->setGeometry(twips(0, 330, WidthTwips, 300).adjusted(0, 0, extra, 0));
    // The two lower buttons split the extra width, the right one taking the odd pixel.
    RefreshButton->setGeometry(twips(0, 645, 2100, 300).adjusted(0, 0, extra / 2, 0));
    SavetoPresetButton->setGeometry(twips(2100, 645, 2100, 300).adjusted(extra / 2, 0, extra, 0));
    Picture1->resize(width, Picture1->height());
    return c;
}

void FloatingPresetComboForm::ChannelsButton_Click()
{
    if (m_channelsShown) {
        ChannelsButton->setText(QStringLiteral("Show Channels"));
        setHeight(CollapsedTwips);
        Picture1->hide();
        m_channelsShown = false;
    } else if (!m_rows.isEmpty()) {
        ChannelsButton->setText(QStringLiteral("Hide Channels"));
        // Expanded height is the rows' total plus the fixed top part, so the row area grows with
        // the channel count.
        setHeight(int(m_rows.size()) * RowTwips + ExpandedExtraTwips);
        Picture1->show();
        m_channelsShown = true;
    }
}

void FloatingPresetComboForm::CheckPresetTimer_Timer()
{
    // The poll gives up after 11 ticks, about 1.65 s, showing "no response"; the bus state is
    // still read on that last tick.
    if (++m_tickCount > 10) {
        CheckPresetTimer.stop();
        PresetCombo->setEditText(QStringLiteral("no response"));
    }
    const int preset = m_services.state->AreaPreset(m_area);
    // Preset n is selected as entry n - 1, which takes the list to hold presets from 1 in order;
    // an answer beyond the list is ignored and polling goes on.
    if (preset >= 1 && preset <= PresetCombo->count()) {
        PresetCombo->setCurrentIndex(preset - 1);
        m_tickCount = 0;
        CheckPresetTimer.stop();
    }
}

void FloatingPresetComboForm::GoButton_Click()
{
    const int index = PresetCombo->currentIndex();
    // Only an entry still shown with its own text counts, so "checking..." or edited text sends
    // nothing.
    if (index < 0 || PresetCombo->currentText() != PresetCombo->itemText(index))
        return;
    m_services.directControl->GoAreaPreset(m_area, PresetCombo->itemData(index).toInt());
}

void FloatingPresetComboForm::sendRow(int r, int level)
{
    // Only the newest level of a channel waits to be sent, however fast its slider moves.
    LevelCommands(m_services.sendNewest ? m_services.sendNewest : m_services.send, m_services.monitor)
        .setChannelLevel(m_area, m_rows.at(r - 1).channel, level);
}

void FloatingPresetComboForm::setSliderQuietly(int r, int percent)
{
    // The flag keeps the valueChanged handler from sending while code moves the slider.
    m_codeChange = true;
    m_rows.at(r - 1).LevelScroll->setValue(percent);
    m_rows.at(r - 1).PercentageLabel->setText(QString::number(percent) + QLatin1Char('%'));
    m_codeChange = false;
}

void FloatingPresetComboForm::FlashOption_Click(int r)
{
    // Clicking the flashing row's option again stops it; clicking another row restores the old row
    // before moving the flash there.
    if (r == m_flashRow) {
        stopBlinking();
        return;
    }
    stopBlinking();
    // The level before flashing is kept so stopBlinking can send it back.
    m_flashSavedLevel = m_rows.at(r - 1).LevelScroll->value();
    m_flashRow = r;
    // The click checked the option; clearing it makes the next timer tick check it and send 100%.
    m_rows.at(r - 1).FlashOption->setChecked(false);
}

void FloatingPresetComboForm::stopBlinking()
{
    if (m_flashRow == 0)
        return;
    const int r = m_flashRow;
    // Cleared before the restore so the flash timer no longer touches this row.
    m_flashRow = 0;
    m_rows.at(r - 1).FlashOption->setChecked(false);
    // The channel goes back to the level it had before it blinked.
    setSliderQuietly(r, m_flashSavedLevel);
    sendRow(r, VelonPacket::percentLevel(m_flashSavedLevel));
}

void FloatingPresetComboForm::Flashchanneltimer_Timer()
{
    if (m_flashRow == 0)
        return;
    QRadioButton *option = m_rows.at(m_flashRow - 1).FlashOption;
    option->setChecked(!option->isChecked());
    // Checked means 100% and unchecked 0%, so the channel alternates each second.
    const int percent = option->isChecked() ? 100 : 0;
    setSliderQuietly(m_flashRow, percent);
    sendRow(m_flashRow, VelonPacket::percentLevel(percent));
}

void FloatingPresetComboForm::RefreshButton_Click()
{
    if (!RefreshButton->isEnabled())
        return;
    // Disabling the button keeps a second click from starting another round during the wait below.
    RefreshButton->setEnabled(false);
    RefreshButton->setText(QStringLiteral("wait"));
    const LevelCommands levels(m_services.send, m_services.monitor);
    for (const Row &row : std::as_const(m_rows)) {
        // Each level is marked unknown first, so only channels that answer during the wait are
        // updated below.
        m_services.state->setChannelLevel(m_area, row.channel, BusState::NoLevel);
        levels.RequestlevelofChannel(m_area, row.channel);
        row.PercentageLabel->setText(QStringLiteral("--"));
    }
    // The answers come back through the decoder while the wait lets events run; the window may
    // close meanwhile.
    QPointer<FloatingPresetComboForm> self(this);
    if (m_services.wait)
        m_services.wait(1000 + 100 * int(m_rows.size()));
    if (!self)
        return;
    for (int r = 1; r <= int(m_rows.size()); ++r) {
        const int level = m_services.state->ChannelLevel(m_area, m_rows.at(r - 1).channel);
        // Channels still at NoLevel gave no answer and keep their "--" label and their slider
        // position.
        if (level < BusState::NoLevel)
            setSliderQuietly(r, VelonPacket::levelPercent(level));
    }
    RefreshButton->setEnabled(true);
    RefreshButton->setText(QStringLiteral("Refresh"));
}

void FloatingPresetComboForm::SavetoPresetButton_Click()
{
    const int index = PresetCombo->currentIndex();
    // With no entry chosen, preset 0 is passed on; a false result from SavePreset shows
    // SaveRefusal.
    const int preset = index < 0 ? 0 : PresetCombo->itemData(index).toInt();
    if (!LevelCommands(m_services.send, m_services.monitor).SavePreset(m_area, preset))
        MessageBox::information(LevelCommands::SaveRefusal, m_services.owner);
}

void FloatingPresetComboForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // m_wasActive keeps a window that has never been active from closing on an activation change
    // that comes before it gets the focus.
    if (isActiveWindow()) {
        m_wasActive = true;
        return;
    }
    // A click elsewhere: the blinking channel gets its level back and the window goes. A message
    // box of its own takes the focus without closing it.
    if (m_wasActive && !QApplication::activeModalWidget()) {
        stopBlinking();
        close();
    }
}
