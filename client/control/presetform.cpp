/*
 * A window that shows, for one chosen area and preset, a row with a slider for each stored channel
 * of the area, and sends the operator's slider moves to the bus. Choosing an area clears the rows,
 * asks for the area's current preset and fills both preset lists. Choosing a preset recalls it on
 * the bus and, with auto refresh on, builds the rows and asks for the levels of the rows in view.
 * Levels heard from the decoder move the sliders inside a QuietChange, which keeps them from being
 * sent back. A repeating timer follows the preset held in the bus state, a channel seek finds and
 * stores an area's channels, and the save buttons store the current levels into one or more
 * presets.
 */
#include "presetform.h"

#include "areachannelstore.h"
#include "areapresetnames.h"
#include "busstate.h"
#include "channelrow.h"
#include "channelseek.h"
#include "clientsettings.h"
#include "configdatabase.h"
#include "directcontrol.h"
#include "levelcommands.h"
#include "messagebox.h"
#include "numberedlist.h"
#include "receivedecoder.h"
#include "vantorelmodule.h"
#include "velonpacket.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

namespace {
constexpr int LastArea = 255;
// Both preset lists hold presets 1..96, and a preset from the bus state outside that range is not
// followed.
constexpr int LastPreset = 96;

// Clears OkToSendLevelChange while code moves a list or a slider, so that nothing is sent.
class QuietChange
{
public:
    // The destructor sets the flag back to true rather than to the value it had before, so these
    // guards must not be nested around code that expects sending to stay off.
    explicit QuietChange(bool &ok) : m_ok(ok) { m_ok = false; }
    ~QuietChange() { m_ok = true; }
    QuietChange(const QuietChange &) = delete;
    QuietChange &operator=(const QuietChange &) = delete;

private:
    bool &m_ok;
};

// Each item of the other-presets list carries its preset number under Qt::UserRole, which
// saveToOtherPresets reads back. Entry n is at row n - 1 in both widgets.
void fillPresets(QComboBox *combo, QListWidget *list, const QMap<int, QString> &names)
{
    combo->clear();
    list->clear();
    NumberedList::fill(combo, 1, LastPreset, names);
    for (int p = 1; p <= LastPreset; ++p) {
        auto *item = new QListWidgetItem(NumberedList::entryText(p, names), list);
        item->setData(Qt::UserRole, p);
    }
}
} // namespace

PresetForm::PresetForm(const ControlServices &services, QWidget *parent)
    : QWidget(parent, Qt::Window), AreaCombo(new QComboBox(this)), PresetCombo(new QComboBox(this)),
      RefreshButton(new QPushButton(QStringLiteral("Refresh Now"), this)),
      AutoRefreshCheck(new QCheckBox(QStringLiteral("Auto Refresh Levels"), this)),
      seekchannelsbutton(new QPushButton(QStringLiteral("Seek Channels"), this)),
      StopChannelSeekbutton(new QPushButton(QStringLiteral("Finish seek"), this)),
      SaveButton(new QPushButton(QStringLiteral("Save these Levels"), this)),
      SaveLevelstoAnotherPresetButton(
          new QPushButton(QStringLiteral("Save these Levels to another Preset"), this)),
      exitbutton(new QPushButton(QStringLiteral("Exit"), this)), SavetoOtherPresetFrame(new QGroupBox(this)),
      OtherPresetsListbox(new QListWidget(SavetoOtherPresetFrame)),
      Saveotherpresetsbutton(new QPushButton(QStringLiteral("Save"), SavetoOtherPresetFrame)),
      ExitOtherPresetsButton(new QPushButton(QStringLiteral("Cancel"), SavetoOtherPresetFrame)),
      Frame1(new QScrollArea(this)), ChannelSeekLabel(new QLabel(this)),
      channelseekprogress(new QProgressBar(this)), LoadingxofxSlidersLabel(new QLabel(this)),
      m_services(services),
      m_seek(new ChannelSeek(
          *services.state,
          [this](int a, int c) {
              // The seek calls this once for each channel it probes, and a fresh LevelCommands is
              // built from the services for each call.
              LevelCommands(m_services.send, m_services.monitor).RequestlevelofChannel(a, c);
          },
          this)),
      ControlsPicture(new QWidget),
      m_selectAreaLabel(new QLabel(QStringLiteral("you need to select an Area")))
{
    setObjectName(QStringLiteral("PresetForm"));
    setWindowTitle(Caption);
    AreaCombo->setObjectName(QStringLiteral("AreaCombo"));
    PresetCombo->setObjectName(QStringLiteral("PresetCombo"));
    AreaCombo->setMaxVisibleItems(20);
    PresetCombo->setMaxVisibleItems(20);
    OtherPresetsListbox->setSelectionMode(QAbstractItemView::MultiSelection);
    AutoRefreshCheck->setChecked(true);
    StopChannelSeekbutton->setVisible(false);
    SavetoOtherPresetFrame->setVisible(false);
    SavetoOtherPresetFrame->setAutoFillBackground(true); // it covers the rows while shown
    ChannelSeekLabel->setVisible(false);
    // The range runs from 0 to the last channel, so onSeekStep can set the bar straight to the
    // channel number being sought.
    channelseekprogress->setRange(0, ChannelSeek::LastChannel);
    channelseekprogress->setVisible(false);
    LoadingxofxSlidersLabel->setVisible(false);

    // The rows stack in a scrolled picture; "you need to select an Area" shows until an area is.
    m_rowLayout = new QVBoxLayout(ControlsPicture);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(0);
    m_rowLayout->addWidget(m_selectAreaLabel);
    m_rowLayout->addStretch(1);
    Frame1->setWidget(ControlsPicture);
    Frame1->setWidgetResizable(true);
    Frame1->setObjectName(QStringLiteral("Frame1"));

    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("In the Area named :")), 0, 0);
    lists->addWidget(AreaCombo, 0, 1);
    lists->addWidget(new QLabel(QStringLiteral("While in preset :")), 1, 0);
    lists->addWidget(PresetCombo, 1, 1);
    lists->setColumnStretch(1, 1);

    auto *headers = new QHBoxLayout;
    auto *channelHeader = new QLabel(QStringLiteral("Channel Name"));
    channelHeader->setFixedWidth(190);
    headers->addWidget(channelHeader);
    headers->addWidget(new QLabel(QStringLiteral("Off")));
    headers->addStretch(1);
    headers->addWidget(new QLabel(QStringLiteral("More lights")));
    headers->addStretch(1);
    headers->addWidget(new QLabel(QStringLiteral("100%")));
    headers->addSpacing(90);

    auto *frameLayout = new QVBoxLayout(SavetoOtherPresetFrame);
    SavetoOtherPresetFrame->setTitle(QStringLiteral("Save these Levels to other Presets"));
    frameLayout->addWidget(OtherPresetsListbox);
    auto *frameButtons = new QHBoxLayout;
    frameButtons->addWidget(Saveotherpresetsbutton);
    frameButtons->addWidget(ExitOtherPresetsButton);
    frameLayout->addLayout(frameButtons);

    // The frame of other presets lies over the rows below the save buttons when shown, so the
    // lists and the rows keep their places (placeOtherPresetsFrame).
    auto *side = new QVBoxLayout;
    side->addWidget(SaveButton);
    side->addWidget(SaveLevelstoAnotherPresetButton);
    side->addStretch(1);

    auto *top = new QHBoxLayout;
    top->addLayout(lists, 1);
    top->addLayout(side);

    auto *seekLine = new QHBoxLayout;
    seekLine->addWidget(ChannelSeekLabel);
    seekLine->addWidget(channelseekprogress, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(RefreshButton);
    buttons->addWidget(AutoRefreshCheck);
    buttons->addWidget(LoadingxofxSlidersLabel);
    buttons->addStretch(1);
    buttons->addWidget(seekchannelsbutton);
    buttons->addWidget(StopChannelSeekbutton);
    buttons->addWidget(exitbutton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("The lighting levels will look like this:")));
    layout->addLayout(headers);
    layout->addWidget(Frame1, 1);
    layout->addLayout(seekLine);
    layout->addLayout(buttons);

    // The window keeps its width; it may grow downwards.
    setFixedWidth(9495 / 15);
    setMinimumHeight(5650 / 15);
    resize(9495 / 15, 7000 / 15);

    UnloadControlsTimer.setInterval(40);
    CheckPresetTimer.setInterval(600);
    checkforchangingpresettimer.setInterval(200);
    CallRefreshbuttonTimer.setInterval(500);
    ScrollIntervalTimer.setInterval(100);
    // These three timers fire once per start, and calling start again before they fire pushes the
    // timeout back. A burst of scrolling or resizing therefore loads the rows only once, 500 ms
    // after the last event. The follower timer and the held-slider timer repeat until they are
    // stopped.
    for (QTimer *t : {&UnloadControlsTimer, &CheckPresetTimer, &CallRefreshbuttonTimer})
        t->setSingleShot(true);
    connect(&UnloadControlsTimer, &QTimer::timeout, this, &PresetForm::UnloadControls);
    connect(&CheckPresetTimer, &QTimer::timeout, this,
            [this] { selectPresetQuietly(m_services.state->AreaPreset(m_area) - 1); });
    connect(&checkforchangingpresettimer, &QTimer::timeout, this, &PresetForm::followCurrentPreset);
    connect(&CallRefreshbuttonTimer, &QTimer::timeout, this, &PresetForm::LoadChannelSliders);
    // While a slider is held, its channel's level is sent again every 100 ms, even when the slider
    // does not move.
    connect(&ScrollIntervalTimer, &QTimer::timeout, this, [this] { sendLevel(HeldChannel); });

    // activated is emitted only for the operator's choices, so code that sets an index itself
    // calls the click handler directly, as selectArea and selectPresetQuietly do.
    connect(AreaCombo, &QComboBox::activated, this, &PresetForm::AreaCombo_Click);
    connect(PresetCombo, &QComboBox::activated, this, &PresetForm::PresetCombo_Click);
    AreaCombo->installEventFilter(this);
    PresetCombo->installEventFilter(this);
    ChannelSeekLabel->installEventFilter(this);
    connect(RefreshButton, &QPushButton::clicked, this, &PresetForm::LoadChannelSliders);
    connect(exitbutton, &QPushButton::clicked, this, &QWidget::close);
    connect(seekchannelsbutton, &QPushButton::clicked, this, &PresetForm::startSeek);
    connect(StopChannelSeekbutton, &QPushButton::clicked, this, &PresetForm::finishSeekEarly);
    connect(SaveButton, &QPushButton::clicked, this, &PresetForm::saveLevels);
    connect(SaveLevelstoAnotherPresetButton, &QPushButton::clicked, this, [this] {
        placeOtherPresetsFrame();
        SavetoOtherPresetFrame->show();
        SavetoOtherPresetFrame->raise();
    });
    connect(Saveotherpresetsbutton, &QPushButton::clicked, this, &PresetForm::saveToOtherPresets);
    connect(ExitOtherPresetsButton, &QPushButton::clicked, SavetoOtherPresetFrame, &QWidget::hide);
    // Rows that scroll into view get their levels asked 500 ms after the scrolling stops.
    connect(Frame1->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { CallRefreshbuttonTimer.start(); });
    connect(m_seek, &ChannelSeek::stepping, this, &PresetForm::onSeekStep);
    connect(m_seek, &ChannelSeek::finished, this, &PresetForm::onSeekFinished);
    if (m_services.decoder)
        connect(m_services.decoder, &ReceiveDecoder::channelLevelHeard, this, &PresetForm::onLevelHeard);

    // Opening: the area list with its names; the settings say which buttons are offered.
    fillAreaList();
    // Without settings, every button is offered.
    const bool canSeek = !m_services.settings || m_services.settings->userCanSeekChannels;
    const bool canSave = !m_services.settings || m_services.settings->userCanSaveLevels;
    seekchannelsbutton->setVisible(canSeek);
    SaveButton->setVisible(canSave);
    SaveLevelstoAnotherPresetButton->setVisible(canSave);
    // Sending only becomes allowed once construction is complete, so nothing done while the window
    // is being built reaches the bus.
    OkToSendLevelChange = true;
}

PresetForm::~PresetForm()
{
    // The window going away takes the focus from a channel's name box, which then reports the
    // name: nothing of that may reach this half-destroyed form.
    for (ChannelRow *row : std::as_const(m_rows))
        row->disconnect(this);
}

void PresetForm::fillAreaList()
{
    const QMap<int, QString> names = AreaPresetNames(ConfigDatabase::db()).areaNames();
    AreaCombo->clear();
    NumberedList::fill(AreaCombo, 1, LastArea, names);
}

void PresetForm::selectArea(int area)
{
    if (area < 1 || area > LastArea)
        return;
    // The list starts at area 1 with one entry per number, so area n sits at row n - 1. Numbers
    // outside 1..255 are dropped above.
    AreaCombo->setCurrentIndex(area - 1);
    AreaCombo_Click();
}

void PresetForm::AreaCombo_Click()
{
    // The rows of the previous area are deleted 40 ms later by UnloadControls, even when no area
    // ends up chosen.
    UnloadControlsTimer.start();
    if (AreaCombo->currentIndex() < 0)
        return;
    m_area = AreaCombo->currentData().toInt();
    m_selectAreaLabel->setVisible(false);
    // The reply is not waited for here. The bus state's preset for the area is read 600 ms later
    // by CheckPresetTimer and chosen quietly.
    m_services.directControl->AskforCurrentPreset(m_area);
    fillPresets(PresetCombo, OtherPresetsListbox, AreaPresetNames(ConfigDatabase::db()).presetNames(m_area));
    PresetCombo->setCurrentIndex(-1);
    CheckPresetTimer.start();
}

void PresetForm::selectPresetQuietly(int row)
{
    // Choosing the row that is already current does nothing, so the follower, which runs every 200
    // ms, reloads and sends nothing while the preset stays the same.
    if (row < 0 || row >= PresetCombo->count() || row == PresetCombo->currentIndex())
        return;
    QuietChange quiet(OkToSendLevelChange);
    PresetCombo->setCurrentIndex(row);
    // Inside the guard PresetCombo_Click does not send GoAreaPreset, but it still loads the
    // sliders when auto refresh is on.
    PresetCombo_Click();
}

void PresetForm::followCurrentPreset()
{
    if (AreaCombo->currentIndex() < 0 || PresetCombo->currentIndex() < 0)
        return;
    const int preset = m_services.state->AreaPreset(m_area);
    // Following starts only after a preset has been chosen, and bus-state values outside 1..96 are
    // ignored.
    if (preset >= 1 && preset <= LastPreset)
        selectPresetQuietly(preset - 1);
}

void PresetForm::PresetCombo_Click()
{
    if (AreaCombo->currentIndex() < 0 || PresetCombo->currentIndex() < 0)
        return;
    if (OkToSendLevelChange)
        m_services.directControl->GoAreaPreset(m_area, PresetCombo->currentData().toInt());
    if (AutoRefreshCheck->isChecked())
        LoadChannelSliders();
    // Focus leaves the preset list, so the next time the operator enters a list, its FocusIn stops
    // the follower again (see eventFilter).
    exitbutton->setFocus();
}

void PresetForm::UnloadControls()
{
    for (ChannelRow *r : std::as_const(m_rows))
        delete r;
    m_rows.clear();
    // Deleting a row also removes it from m_rowLayout. Scrolling back to the top makes the next
    // area's rows start in view.
    Frame1->verticalScrollBar()->setValue(0);
}

QList<int> PresetForm::channelsInView() const
{
    QList<int> shown;
    // Rows are children of the scrolled picture, so the scrollbar value is the picture's offset.
    // For example, with the scrollbar at 100 and a 300-pixel viewport, rows that reach below 100
    // and start above 400 are in view. The rows are listed in ascending channel order.
    const int top = Frame1->verticalScrollBar()->value();
    const int bottom = top + Frame1->viewport()->height();
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        const QRect g = it.value()->geometry();
        if (g.bottom() >= top && g.top() < bottom)
            shown << it.key();
    }
    return shown;
}

void PresetForm::LoadChannelSliders()
{
    // m_area stays 0 until an area has been chosen, so nothing is loaded before that.
    if (m_area < 1)
        return;
    AreaChannelStore store(ConfigDatabase::db());
    const QList<AreaChannelStore::Channel> channels = store.channels(m_area);
    if (channels.isEmpty()) {
        // An empty list with an error text means the read failed. An empty list without one means
        // no channels are stored for the area, and in that case the operator is offered a seek.
        if (!store.lastError().isEmpty()) {
            fail(QStringLiteral("The channels of area %1 could not be read").arg(m_area), store.lastError());
            return;
        }
        if (m_seek->isRunning())
            return;
        if (MessageBox::show(QMessageBox::Question, ScanQuestion, QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::NoButton, this) == QMessageBox::Yes) {
            seekchannelsbutton->setVisible(false);
            StopChannelSeekbutton->setVisible(true);
            m_seek->start(m_area);
        }
        return;
    }
    LoadingxofxSlidersLabel->setVisible(true);
    int n = 0;
    for (const AreaChannelStore::Channel &c : channels) {
        LoadingxofxSlidersLabel->setText(QStringLiteral("Loading Channel: %1").arg(++n));
        if (m_rows.contains(c.channel))
            continue; // a refresh leaves an existing row as it is
        auto *row = new ChannelRow(c.channel, c.name, ControlsPicture);
        // Rows go in channel order, above the closing stretch.
        int position = 0;
        for (auto it = m_rows.cbegin(); it != m_rows.cend() && it.key() < c.channel; ++it)
            ++position;
        m_rowLayout->insertWidget(position + 1, row);
        row->show();
        m_rows.insert(c.channel, row);
        connect(row, &ChannelRow::levelChanged, this, &PresetForm::onSliderChanged);
        connect(row, &ChannelRow::sliderHeld, this, [this](int channel) {
            // While this is set, onLevelHeard leaves every slider alone, so reports cannot pull a
            // slider away from the operator's hand.
            LevelisbeingAdjusted = true;
            HeldChannel = channel;
            ScrollIntervalTimer.start();
        });
        connect(row, &ChannelRow::sliderLetGo, this, [this] {
            LevelisbeingAdjusted = false;
            ScrollIntervalTimer.stop();
        });
        connect(row, &ChannelRow::nameEdited, this, &PresetForm::nameChannel);
    }
    LoadingxofxSlidersLabel->setVisible(false);
    // The rows in view are the ones whose places the viewport shows, whatever their numbers.
    // Lay the rows out now, so that their places are known before the levels are asked.
    ControlsPicture->layout()->activate();
    ControlsPicture->resize(
        Frame1->viewport()->width(),
        std::max(Frame1->viewport()->height(), ControlsPicture->layout()->sizeHint().height()));
    const LevelCommands levels(m_services.send, m_services.monitor);
    const int area = m_area;
    for (int channel : channelsInView()) {
        // Each send lets pending events run: by the next one the operator may have chosen
        // another area and its rows may be gone.
        ChannelRow *row = m_rows.value(channel);
        if (m_area != area || !row)
            return;
        // The row shows that its level has been asked for, until a report for its channel arrives.
        row->setAsking();
        levels.RequestlevelofChannel(area, channel);
    }
    // The follower runs again after every load, including one that the seek or the focus on a list
    // had stopped.
    checkforchangingpresettimer.start();
}

void PresetForm::onLevelHeard(int area, int channel, int level, int opcode)
{
    // Reports for other areas are ignored, and so is every report while a slider is held.
    if (area != m_area || LevelisbeingAdjusted)
        return;
    ChannelRow *row = m_rows.value(channel);
    if (!row)
        return;
    // The slider is moved inside the guard, so its levelChanged does not send the level back to
    // the bus.
    QuietChange quiet(OkToSendLevelChange);
    if (opcode != VelonPacket::ChannelLevelReport) {
        row->LevelScroll->setValue(VelonPacket::levelPercent(level));
        return;
    }
    // A reported level of 0 leaves the slider where it is, while showReported gets every reported
    // level.
    if (level != 0)
        row->LevelScroll->setValue(VelonPacket::levelPercent(level));
    row->showReported(level);
}

void PresetForm::onSliderChanged(int channel, int)
{
    // Moves made by code inside a QuietChange send nothing. Only the operator's moves pass this
    // check.
    if (OkToSendLevelChange)
        sendLevel(channel);
}

void PresetForm::sendLevel(int channel)
{
    // The held-slider timer can fire after the rows have been unloaded, so a missing row ends the
    // call here.
    ChannelRow *row = m_rows.value(channel);
    if (!row || !OkToSendLevelChange || m_area < 1)
        return;
    // Full is sent as 1, never 0. A slider moves faster than the bus takes packets: only the
    // newest level of the channel waits to be sent.
    const int level = std::max(1, VelonPacket::percentLevel(row->LevelScroll->value()));
    // When no sendNewest is given, every level goes through the ordinary send.
    LevelCommands(m_services.sendNewest ? m_services.sendNewest : m_services.send, m_services.monitor)
        .setChannelLevel(m_area, channel, level);
}

void PresetForm::nameChannel(int channel, const QString &text)
{
    ChannelRow *row = m_rows.value(channel);
    if (!row)
        return;
    // The cleaned name is shown before it is stored, so the box keeps the new text even when
    // storing fails. An empty name is shown as a single blank but stored empty.
    const QString name = VantorelModule::CleanName(text);
    row->ChannelDescTextBox->setText(name.isEmpty() ? QStringLiteral(" ") : name);
    // Without a chosen area the name is only shown and not stored.
    if (m_area < 1)
        return;
    AreaChannelStore store(ConfigDatabase::db());
    if (!store.setChannelName(m_area, channel, name))
        fail(QStringLiteral("The name of area %1 channel %2 could not be stored").arg(m_area).arg(channel),
             store.lastError());
}

void PresetForm::startSeek()
{
    if (m_area < 1 || m_seek->isRunning())
        return;
    // Nothing stored is touched before the operator agrees, nor before the seek has finished.
    const bool known = !AreaChannelStore(ConfigDatabase::db()).channels(m_area).isEmpty();
    if (MessageBox::show(QMessageBox::Question, known ? RescanQuestion : ScanQuestion,
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, this) != QMessageBox::Yes)
        return;
    // Unlike the offer in LoadChannelSliders, a seek started by this button is reset first.
    m_seek->reset();
    seekchannelsbutton->setVisible(false);
    StopChannelSeekbutton->setVisible(true);
    m_seek->start(m_area);
}

void PresetForm::finishSeekEarly()
{
    m_seek->finishEarly();
    // The buttons come back at once. The stored channels are replaced only in onSeekFinished.
    StopChannelSeekbutton->setVisible(false);
    seekchannelsbutton->setVisible(!m_services.settings || m_services.settings->userCanSeekChannels);
}

void PresetForm::onSeekStep(int channel)
{
    // For as long as the seek runs, the lists and the save button stay disabled and the follower
    // stays stopped. onSeekFinished undoes all of this.
    AreaCombo->setEnabled(false);
    PresetCombo->setEnabled(false);
    SaveButton->setEnabled(false);
    checkforchangingpresettimer.stop();
    ChannelSeekLabel->setText(QStringLiteral("seeking channel %1 of 255 channels").arg(channel));
    ChannelSeekLabel->setVisible(true);
    channelseekprogress->setValue(channel);
    channelseekprogress->setVisible(true);
}

void PresetForm::onSeekFinished(int area, const QList<int> &channels)
{
    AreaChannelStore store(ConfigDatabase::db());
    // The area comes from the seek, not from m_area. When storing fails, an error is shown, yet
    // the window is restored all the same.
    if (!store.replaceChannels(area, channels))
        fail(QStringLiteral("The channels found in area %1 could not be stored").arg(area),
             store.lastError());
    checkforchangingpresettimer.start();
    channelseekprogress->setVisible(false);
    ChannelSeekLabel->setVisible(false);
    AreaCombo->setEnabled(true);
    PresetCombo->setEnabled(true);
    StopChannelSeekbutton->setVisible(false);
    seekchannelsbutton->setVisible(!m_services.settings || m_services.settings->userCanSeekChannels);
    // This reloads the area as if it had been chosen again: the old rows go 40 ms later and the
    // current preset is chosen 600 ms later, which rebuilds the rows from the new channel list
    // when auto refresh is on.
    AreaCombo_Click();
    SaveButton->setEnabled(true);
}

void PresetForm::saveLevels()
{
    // With no preset chosen, preset 0 is passed, and SavePreset decides whether to refuse it.
    const int preset = PresetCombo->currentIndex() < 0 ? 0 : PresetCombo->currentData().toInt();
    if (!LevelCommands(m_services.send, m_services.monitor).SavePreset(m_area, preset))
        MessageBox::information(LevelCommands::SaveRefusal, this);
}

void PresetForm::saveToOtherPresets()
{
    // A second press while the saves are spaced out is not a second loop.
    if (m_savingOthers)
        return;
    const LevelCommands levels(m_services.send, m_services.monitor);
    QList<int> chosen;
    for (int i = 0; i < OtherPresetsListbox->count(); ++i)
        if (OtherPresetsListbox->item(i)->isSelected())
            chosen << OtherPresetsListbox->item(i)->data(Qt::UserRole).toInt();
    // Choosing no presets is not refused. The loop is then skipped and the frame simply closes.
    if (!chosen.isEmpty() && m_area < 1) {
        MessageBox::information(LevelCommands::SaveRefusal, this);
        return;
    }
    m_savingOthers = true;
    QPointer<PresetForm> self(this);
    for (int preset : std::as_const(chosen)) {
        levels.SavePreset(m_area, preset);
        if (m_services.wait)
            m_services.wait(200);
        if (!self)
            return;
    }
    m_savingOthers = false;
    SavetoOtherPresetFrame->hide();
    OtherPresetsListbox->clearSelection();
}

void PresetForm::fail(const QString &what, const QString &error)
{
    // The same text goes to the monitor, marked as an error, and to the operator in a message box.
    m_services.addMonitorLine(QStringLiteral("ERROR ***"), what + QStringLiteral(": ") + error);
    MessageBox::information(what + QStringLiteral(". Nothing was changed.\r\n") + error, this);
}

bool PresetForm::eventFilter(QObject *watched, QEvent *event)
{
    // The follower leaves the lists alone while the operator is at them.
    if (event->type() == QEvent::FocusIn && (watched == AreaCombo || watched == PresetCombo))
        checkforchangingpresettimer.stop();
    // A double click on the seek's progress text ends the seek early, as "Finish seek" does.
    if (event->type() == QEvent::MouseButtonDblClick && watched == ChannelSeekLabel)
        m_seek->finishEarly();
    // The filter only watches these events and never consumes them, so the lists and the label
    // still receive them.
    return QWidget::eventFilter(watched, event);
}

void PresetForm::placeOtherPresetsFrame()
{
    constexpr int Margin = 6;
    constexpr int PreferredHeight = 300;
    const QPoint under = SaveLevelstoAnotherPresetButton->mapTo(
        this, QPoint(0, SaveLevelstoAnotherPresetButton->height() + Margin));
    // The frame hangs 6 pixels below the button, as wide as the button, and is kept 6 pixels above
    // the bottom of the window. For example, in a 466-pixel window with the button ending at y 80,
    // the frame starts at 86 and has 374 pixels of room, so it gets 300.
    const int room = height() - under.y() - Margin;
    SavetoOtherPresetFrame->setGeometry(under.x(), under.y(), SaveLevelstoAnotherPresetButton->width(),
                                        std::min(PreferredHeight, room));
}

void PresetForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // An open frame is moved with the button, so it stays under it.
    if (SavetoOtherPresetFrame->isVisible())
        placeOtherPresetsFrame();
    // A resize can bring more rows into view, so their levels are asked 500 ms after the last
    // resize.
    CallRefreshbuttonTimer.start();
}

void PresetForm::closeEvent(QCloseEvent *event)
{
    // The seek and the repeating timers stop, so nothing reaches the bus after the window closes.
    m_seek->stop();
    checkforchangingpresettimer.stop();
    CheckPresetTimer.stop();
    ScrollIntervalTimer.stop();
    // reloadNames is called only when the services provide it.
    if (m_services.reloadNames)
        m_services.reloadNames();
    QWidget::closeEvent(event);
}
