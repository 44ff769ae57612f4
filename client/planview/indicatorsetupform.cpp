/*
 * Edits one indicator's set-up and stores every change at once through IndicatorSetupStore and
 * IndicatorStore. The indicator is the plan view's SelectedIndicatorIndex on its drawingId.
 * RefreshMappingGrid reloads that indicator's mappings, default colour and channel ticks.
 * areaChosen fills in the presets and channel names of the chosen area, binds the indicator to it
 * and refreshes again. m_loading silences the tick handlers while the code sets check states
 * itself, and m_choosing keeps the dialog open while its own pickers are up. After each stored
 * change the plan view's GetIndicators or CheckAreaPresetArray is called so the drawing follows.
 */
#include "indicatorsetupform.h"

#include "configdatabase.h"
#include "indicatorsetupstore.h"
#include "indicatorstore.h"
#include "messagebox.h"
#include "plancolour.h"
#include "planviewform.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableWidget>

namespace {
// 5745 and 9165 twips.
constexpr int NarrowWidth = 383;
constexpr int WideWidth = 611;
// Column 0 of each grid row carries its area and preset in these roles, which deleteMapping reads.
constexpr int AreaRole = Qt::UserRole + 1;
constexpr int PresetRole = Qt::UserRole + 2;

// A swatch's colour is its palette's Window colour, as setSwatch sets it.
QColor swatchColour(const QLabel *label)
{
    return label->palette().color(QPalette::Window);
}
} // namespace

IndicatorSetupForm::IndicatorSetupForm(PlanViewForm *planView)
    : QDialog(planView), AreaCombo(new QComboBox), PresetCombo(new QComboBox), ColourLabel(new QLabel),
      IconPicture(new QLabel), enterbutton(new QPushButton(QStringLiteral("Enter"))),
      IndicatorFlexGrid(new QTableWidget(0, 4)), DefaultColourLabel(new QLabel),
      AdvancedButton(new QPushButton(QStringLiteral("Advanced >>"))), ChannelListBox(new QListWidget),
      SwitchingListbox(new QListWidget), m_planView(planView)
{
    setObjectName(QStringLiteral("IndicatorSetupForm"));
    setWindowTitle(Caption);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    AreaCombo->setObjectName(QStringLiteral("AreaCombo"));
    PresetCombo->setObjectName(QStringLiteral("PresetCombo"));
    // Editable with NoInsert, so typed text never adds an item; enter() refuses a current text
    // that matches no item.
    for (QComboBox *combo : {AreaCombo, PresetCombo}) {
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
    }
    ColourLabel->setObjectName(QStringLiteral("ColourLabel"));
    DefaultColourLabel->setObjectName(QStringLiteral("DefaultColourLabel"));
    IconPicture->setObjectName(QStringLiteral("IconPicture"));
    IconPicture->setFixedSize(33, 33);
    IconPicture->setFrameShape(QFrame::Box);
    IconPicture->setAlignment(Qt::AlignCenter);
    ColourLabel->setFixedHeight(17);
    DefaultColourLabel->setFixedSize(17, 17);
    // These are starting colour values. RefreshMappingGrid replaces the default swatch with the
    // stored colour when one exists.
    setSwatch(ColourLabel, PlanColour::toColor(65535));
    setSwatch(DefaultColourLabel, PlanColour::toColor(255));
    // Clicks on these labels reach eventFilter, which opens the matching picker.
    for (QLabel *clickable : {ColourLabel, DefaultColourLabel, IconPicture}) {
        clickable->installEventFilter(this);
        clickable->setCursor(Qt::PointingHandCursor);
    }
    IndicatorFlexGrid->setObjectName(QStringLiteral("IndicatorFlexGrid"));
    IndicatorFlexGrid->setHorizontalHeaderLabels(
        {QStringLiteral("If I hear Area"), QStringLiteral("and preset"), QStringLiteral("Turn this Colour"),
         QStringLiteral("Show this Icon")});
    IndicatorFlexGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    IndicatorFlexGrid->verticalHeader()->hide();
    IndicatorFlexGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    IndicatorFlexGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    IndicatorFlexGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid's Delete key and its loss of focus are handled in eventFilter.
    IndicatorFlexGrid->installEventFilter(this);
    enterbutton->setObjectName(QStringLiteral("enterbutton"));
    AdvancedButton->setObjectName(QStringLiteral("AdvancedButton"));
    ChannelListBox->setObjectName(QStringLiteral("ChannelListBox"));
    SwitchingListbox->setObjectName(QStringLiteral("SwitchingListbox"));
    SwitchingListbox->setStyleSheet(QStringLiteral("QListWidget { background: rgb(224, 224, 224); }"));
    SwitchingListbox->setFixedWidth(105);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("This indicator will monitor and control area:")), 0, 0);
    grid->addWidget(AreaCombo, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("When I hear this preset:")), 1, 0);
    grid->addWidget(PresetCombo, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Turn this Colour:")), 2, 0);
    grid->addWidget(ColourLabel, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Or show this Icon:")), 3, 0);
    grid->addWidget(IconPicture, 3, 1);
    grid->addWidget(enterbutton, 3, 2, Qt::AlignRight | Qt::AlignBottom);
    grid->addWidget(IndicatorFlexGrid, 4, 0, 1, 3);
    auto *defaultCaption = new QLabel(
        QStringLiteral("If any other preset is selected that is not in my list, turn this colour"));
    defaultCaption->setWordWrap(true);
    grid->addWidget(defaultCaption, 5, 0, 1, 2);
    grid->addWidget(DefaultColourLabel, 5, 2);
    grid->addWidget(AdvancedButton, 6, 2);
    auto *channelCaption = new QLabel(QStringLiteral("Select the Channels in this Area that you\n"
                                                     "would like this indicator to be able to control"));
    auto *lists = new QHBoxLayout;
    lists->setSpacing(0);
    lists->addWidget(ChannelListBox);
    lists->addWidget(SwitchingListbox);
    grid->addWidget(channelCaption, 0, 3, 1, 1);
    grid->addLayout(lists, 1, 3, 6, 1);
    grid->setColumnStretch(1, 1);
    // These three widgets are the ones toggleWidth shows and hides.
    m_channelWidgets = {channelCaption, ChannelListBox, SwitchingListbox};

    m_loading = true;
    // Item index equals area number for all 256 areas, so currentIndex() serves as the area
    // everywhere. A name only changes the item's text to "number name".
    for (int a = 0; a <= 255; ++a)
        AreaCombo->addItem(QString::number(a), a);
    QSqlQuery names(ConfigDatabase::db());
    if (names.exec(QStringLiteral("SELECT Area, AreaName FROM AreaNames ORDER BY Area")))
        while (names.next()) {
            const int area = names.value(0).toInt();
            // Names of areas outside 0 to 255 are ignored, as those areas have no item.
            if (area >= 0 && area <= 255)
                AreaCombo->setItemText(area,
                                       QString::number(area) + QLatin1Char(' ') + names.value(1).toString());
        }
    // No area is current until one is chosen, so areaChosen and enter() see -1.
    AreaCombo->setCurrentIndex(-1);
    // Item i of both lists stands for channel i + 1, which is why the handlers look items up at
    // channel - 1.
    for (int c = 1; c <= 255; ++c) {
        auto *channel = new QListWidgetItem(QStringLiteral("Channel ") + QString::number(c), ChannelListBox);
        channel->setData(Qt::UserRole, c);
        channel->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        channel->setCheckState(Qt::Unchecked);
        auto *switching = new QListWidgetItem(QStringLiteral("switching"), SwitchingListbox);
        switching->setData(Qt::UserRole, c);
        switching->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        switching->setCheckState(Qt::Unchecked);
    }
    m_loading = false;

    // activated fires only on a user's choice, not on setCurrentIndex, so code that sets the area
    // itself also calls areaChosen.
    connect(AreaCombo, &QComboBox::activated, this, [this] { areaChosen(); });
    connect(enterbutton, &QPushButton::clicked, this, &IndicatorSetupForm::enter);
    connect(AdvancedButton, &QPushButton::clicked, this, &IndicatorSetupForm::toggleWidth);
    connect(ChannelListBox, &QListWidget::itemChanged, this, &IndicatorSetupForm::channelTicked);
    connect(SwitchingListbox, &QListWidget::itemChanged, this, &IndicatorSetupForm::switchingTicked);
    // The two lists always show the same first entry.
    connect(ChannelListBox->verticalScrollBar(), &QScrollBar::valueChanged,
            SwitchingListbox->verticalScrollBar(), &QScrollBar::setValue);
    // setValue emits valueChanged only on a real change, so the two links do not loop.
    connect(SwitchingListbox->verticalScrollBar(), &QScrollBar::valueChanged,
            ChannelListBox->verticalScrollBar(), &QScrollBar::setValue);

    // The channel lists start hidden, in the narrow form.
    for (QWidget *w : m_channelWidgets)
        w->hide();
    resize(NarrowWidth, 420);
    RefreshMappingGrid();
}

bool IndicatorSetupForm::isWide() const
{
    return m_wide;
}

void IndicatorSetupForm::setSwatch(QLabel *label, const QColor &colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::Window, colour);
    label->setPalette(p);
    // Without auto fill, a QLabel does not paint its Window colour.
    label->setAutoFillBackground(true);
    label->update();
}

bool IndicatorSetupForm::pickColour(const QColor &initial, QColor *chosen)
{
    // m_choosing stops changeEvent from closing the dialog while the colour dialog is active. The
    // plan view's chooseColour service, when set, takes over from QColorDialog. An invalid colour
    // from QColorDialog means Cancel.
    m_choosing = true;
    bool ok = false;
    if (m_planView->services().chooseColour) {
        ok = m_planView->services().chooseColour(this, initial, chosen);
    } else {
        const QColor c = QColorDialog::getColor(initial, this, QStringLiteral("Colour"));
        ok = c.isValid();
        if (ok)
            *chosen = c;
    }
    m_choosing = false;
    return ok;
}

void IndicatorSetupForm::reportFailure(const QString &text)
{
    // The monitor service gets the error only when it is set; the message box is always shown.
    if (m_planView->services().monitor)
        m_planView->services().monitor(QStringLiteral("ERROR ***"),
                                       QStringLiteral("Indicator Setup: ") + text);
    MessageBox::information(QStringLiteral("The indicator set-up could not be stored: ") + text, this);
}

void IndicatorSetupForm::RefreshMappingGrid()
{
    // m_loading is held for the whole rebuild, including loadTicks, which restores it to this
    // value.
    m_loading = true;
    IndicatorFlexGrid->setRowCount(0);
    // A drawingId() of 0 means the drawing has no stored row yet, and nothing is queried for it.
    const qint64 drawing = m_planView->drawingId();
    const int index = m_planView->SelectedIndicatorIndex;
    const auto row =
        drawing != 0 ? IndicatorStore(ConfigDatabase::db()).indicator(drawing, index) : std::nullopt;
    // m_key is the stored indicator's id, or 0 when there is no row. With 0 the channel lists are
    // disabled and their handlers do nothing.
    m_key = row ? row->id : 0;
    // An indicator never stored has no channels to tick.
    ChannelListBox->setEnabled(m_key != 0);
    SwitchingListbox->setEnabled(m_key != 0);
    loadTicks();

    IndicatorSetupStore store(ConfigDatabase::db());
    const QList<IndicatorSetupStore::Mapping> mappings =
        drawing != 0 ? store.mappings(drawing, index) : QList<IndicatorSetupStore::Mapping>();
    for (const IndicatorSetupStore::Mapping &m : mappings) {
        const int r = IndicatorFlexGrid->rowCount();
        IndicatorFlexGrid->insertRow(r);
        // The area name is the combo text after its first space. For an unnamed area, section()
        // gives an empty string and the cell shows only the number and a space.
        const QString areaText = AreaCombo->itemText(m.area).section(QLatin1Char(' '), 1);
        auto *areaCell = new QTableWidgetItem(QString::number(m.area) + QLatin1Char(' ') + areaText);
        areaCell->setData(AreaRole, m.area);
        areaCell->setData(PresetRole, m.preset);
        QString presetName;
        // The preset name is looked up once per row; a preset without a name shows its number and
        // a trailing space.
        QSqlQuery q(ConfigDatabase::db());
        q.prepare(QStringLiteral("SELECT PresetName FROM PresetNames WHERE Preset = ? AND Area = ? LIMIT 1"));
        q.addBindValue(m.preset);
        q.addBindValue(m.area);
        if (q.exec() && q.next())
            presetName = q.value(0).toString();
        auto *colour = new QTableWidgetItem;
        colour->setBackground(PlanColour::toColor(m.colour));
        auto *icon = new QTableWidgetItem;
        if (!m.icon.isEmpty())
            icon->setIcon(QIcon(m.icon));
        IndicatorFlexGrid->setItem(r, 0, areaCell);
        IndicatorFlexGrid->setItem(
            r, 1, new QTableWidgetItem(QString::number(m.preset) + QLatin1Char(' ') + presetName));
        IndicatorFlexGrid->setItem(r, 2, colour);
        IndicatorFlexGrid->setItem(r, 3, icon);
        for (int c = 0; c < 4; ++c)
            IndicatorFlexGrid->item(r, c)->setTextAlignment(Qt::AlignCenter);
    }
    m_loading = false;
    // The area whose mappings are listed is the indicator's.
    const int area = !mappings.isEmpty() ? mappings.first().area : -1;
    // When the listed area differs from the combo, areaChosen switches the presets and channel
    // names to it and calls RefreshMappingGrid again. The combo then matches, so that second pass
    // goes on to the default colour and this pass stops here.
    if (area >= 0 && AreaCombo->currentIndex() != area) {
        AreaCombo->setCurrentIndex(area);
        areaChosen();
        return;
    }
    // The default swatch changes only when a colour row exists for the area; otherwise it keeps
    // what it showed.
    if (const auto colour = drawing != 0 ? store.defaultColour(drawing, index) : std::nullopt)
        setSwatch(DefaultColourLabel, PlanColour::toColor(*colour));
}

void IndicatorSetupForm::chooseArea(int area)
{
    // Out-of-range areas are ignored, since the combo has items 0 to 255 only.
    if (area < 0 || area > 255)
        return;
    AreaCombo->setCurrentIndex(area);
    areaChosen();
}

void IndicatorSetupForm::areaChosen()
{
    const int area = AreaCombo->currentIndex();
    if (area < 0)
        return;
    PresetCombo->clear();
    // Preset p is item p - 1, and a named preset's text becomes its name alone, without the
    // number.
    for (int p = 1; p <= 96; ++p)
        PresetCombo->addItem(QString::number(p), p);
    QSqlQuery q(ConfigDatabase::db());
    q.prepare(QStringLiteral("SELECT Preset, PresetName FROM PresetNames WHERE Area = ?"));
    q.addBindValue(area);
    if (q.exec())
        while (q.next()) {
            const int preset = q.value(0).toInt();
            if (preset >= 1 && preset <= 96)
                PresetCombo->setItemText(preset - 1, q.value(1).toString());
        }
    // No preset is current, so enter() refuses until one is chosen.
    PresetCombo->setCurrentIndex(-1);
    showChannelNames(area);
    const qint64 drawing = m_planView->drawingId();
    const int index = m_planView->SelectedIndicatorIndex;
    // Only an indicator that already has a row is rebound, and only when its area differs.
    const auto row =
        drawing != 0 ? IndicatorStore(ConfigDatabase::db()).indicator(drawing, index) : std::nullopt;
    // Choosing the area binds the indicator to it at once.
    if (row && row->area != area) {
        IndicatorSetupStore store(ConfigDatabase::db());
        if (!store.setArea(drawing, index, area))
            reportFailure(store.lastError());
    }
    RefreshMappingGrid();
    // The indicator takes its new area's colours at once.
    m_planView->GetIndicators();
}

void IndicatorSetupForm::showChannelNames(int area)
{
    // Every channel text is reset to its number first, so names from the previous area do not
    // linger.
    m_loading = true;
    for (int i = 0; i < ChannelListBox->count(); ++i)
        ChannelListBox->item(i)->setText(QStringLiteral("Channel ") + QString::number(i + 1));
    QSqlQuery q(ConfigDatabase::db());
    q.prepare(QStringLiteral("SELECT Channel, Channelname FROM AreaChannels WHERE Area = ?"));
    q.addBindValue(area);
    if (q.exec())
        while (q.next()) {
            const int channel = q.value(0).toInt();
            const QString name = q.value(1).toString().trimmed();
            // A blank name, or a channel outside 1 to 255, leaves the plain text.
            if (channel >= 1 && channel <= 255 && !name.isEmpty())
                ChannelListBox->item(channel - 1)
                    ->setText(QStringLiteral("Channel ") + QString::number(channel) + QLatin1Char(' ') +
                              name);
        }
    m_loading = false;
}

void IndicatorSetupForm::loadTicks()
{
    if (m_key == 0)
        return;
    // The previous value is restored rather than cleared, because RefreshMappingGrid calls this
    // while it holds the flag.
    const bool was = m_loading;
    m_loading = true;
    // Only ticks are set here; a stored switching flag ticks the switching item too.
    for (const IndicatorSetupStore::Channel &c : IndicatorSetupStore(ConfigDatabase::db()).channels(m_key)) {
        if (c.channel < 1 || c.channel > 255)
            continue;
        ChannelListBox->item(c.channel - 1)->setCheckState(Qt::Checked);
        if (c.switching)
            SwitchingListbox->item(c.channel - 1)->setCheckState(Qt::Checked);
    }
    m_loading = was;
}

void IndicatorSetupForm::channelTicked(QListWidgetItem *item)
{
    // Ignored while the code sets check states, and for an indicator with no stored row.
    if (m_loading || m_key == 0)
        return;
    const int channel = item->data(Qt::UserRole).toInt();
    const bool ticked = item->checkState() == Qt::Checked;
    IndicatorSetupStore store(ConfigDatabase::db());
    // When storing fails the tick stays as the user left it; the failure is only reported.
    if (!store.tickChannel(m_key, channel, ticked)) {
        reportFailure(store.lastError());
        return;
    }
    // The switching mark goes with its channel.
    if (!ticked) {
        // m_loading stops this untick from reaching switchingTicked; the store deleted the
        // channel's whole row, switching flag included.
        m_loading = true;
        SwitchingListbox->item(channel - 1)->setCheckState(Qt::Unchecked);
        m_loading = false;
    }
}

void IndicatorSetupForm::switchingTicked(QListWidgetItem *item)
{
    if (m_loading || m_key == 0)
        return;
    const int channel = item->data(Qt::UserRole).toInt();
    const bool ticked = item->checkState() == Qt::Checked;
    IndicatorSetupStore store(ConfigDatabase::db());
    if (!store.tickSwitching(m_key, channel, ticked)) {
        reportFailure(store.lastError());
        return;
    }
    // Ticking switching also ticks the channel in the list, as tickSwitching stores the channel
    // row too. Unticking switching leaves the channel ticked.
    if (ticked) {
        m_loading = true;
        ChannelListBox->item(channel - 1)->setCheckState(Qt::Checked);
        m_loading = false;
    }
}

void IndicatorSetupForm::enter()
{
    const int area = AreaCombo->currentIndex();
    // With no preset current, currentIndex() is -1, so preset becomes 0 and fails the check.
    const int preset = PresetCombo->currentIndex() + 1;
    // The texts must match the items, so text typed into an editable combo that names no item
    // counts as no choice. For example, typing "12x" over area 12 is refused.
    const bool chosen = area >= 0 && preset >= 1 && AreaCombo->currentText() == AreaCombo->itemText(area) &&
                        PresetCombo->currentText() == PresetCombo->itemText(preset - 1);
    const qint64 drawing = m_planView->drawingId();
    if (!chosen) {
        MessageBox::information(SelectFirst, this);
    } else if (drawing == 0) {
        // A drawing gets its row with its first stored indicator.
        MessageBox::information(
            QStringLiteral("Move this indicator onto the drawing first, so that it is stored"), this);
    } else {
        IndicatorSetupStore store(ConfigDatabase::db());
        // Both colours are read back from the swatches. m_icon is nullopt unless an icon file was
        // chosen, and then a stored icon is kept.
        if (!store.enter(drawing, m_planView->SelectedIndicatorIndex, area, preset,
                         PlanColour::toValue(swatchColour(ColourLabel)), m_icon,
                         PlanColour::toValue(swatchColour(DefaultColourLabel))))
            reportFailure(store.lastError());
    }
    // The grid is rebuilt even after a failure or a refused entry. The getIndicatorChanges service
    // is called only when set.
    RefreshMappingGrid();
    if (m_planView->services().getIndicatorChanges)
        m_planView->services().getIndicatorChanges();
    // The drawing shows the new mapping at once.
    m_planView->CheckAreaPresetArray();
}

void IndicatorSetupForm::deleteMapping()
{
    const int r = IndicatorFlexGrid->currentRow();
    const qint64 drawing = m_planView->drawingId();
    // Nothing happens without a current row (losing focus clears it) or with an unsaved drawing.
    if (r < 0 || drawing == 0 || !IndicatorFlexGrid->item(r, 0))
        return;
    QTableWidgetItem *cell = IndicatorFlexGrid->item(r, 0);
    IndicatorSetupStore store(ConfigDatabase::db());
    // The area and preset come from the roles of column 0, not from the displayed text.
    if (!store.deleteMapping(drawing, cell->data(AreaRole).toInt(), cell->data(PresetRole).toInt()))
        reportFailure(store.lastError());
    RefreshMappingGrid();
    if (m_planView->services().getIndicatorChanges)
        m_planView->services().getIndicatorChanges();
    // The drawing shows the new mapping at once.
    m_planView->CheckAreaPresetArray();
}

void IndicatorSetupForm::chooseColour()
{
    QColor chosen;
    // Cancel keeps the colour shown.
    if (pickColour(swatchColour(ColourLabel), &chosen))
        setSwatch(ColourLabel, chosen);
}

void IndicatorSetupForm::chooseDefaultColour()
{
    QColor chosen;
    // Cancel leaves both the swatch and the store unchanged.
    if (!pickColour(swatchColour(DefaultColourLabel), &chosen))
        return;
    setSwatch(DefaultColourLabel, chosen);
    const qint64 drawing = m_planView->drawingId();
    const int area = AreaCombo->currentIndex();
    // Without a drawing or an area, only the swatch changes.
    if (drawing == 0 || area < 0)
        return;
    IndicatorSetupStore store(ConfigDatabase::db());
    // A false result with no error text means the area has no colour row yet, so it is not
    // reported. enter() then stores this swatch's colour when it inserts that row.
    if (!store.setDefaultColour(drawing, area, PlanColour::toValue(chosen)) && !store.lastError().isEmpty())
        reportFailure(store.lastError());
}

void IndicatorSetupForm::chooseIcon()
{
    const QString filter =
        QStringLiteral("Icons (*.ico *.ICO *.png *.svg);;WMF Files (*.wmf *.WMF);;All Files (*)");
    // m_choosing keeps the dialog open while the file dialog is active. The chooseFile service,
    // when set, replaces QFileDialog.
    m_choosing = true;
    const QString file = m_planView->services().chooseFile
                             ? m_planView->services().chooseFile(this, QStringLiteral("Icon"), filter)
                             : QFileDialog::getOpenFileName(this, QStringLiteral("Icon"), QString(), filter);
    m_choosing = false;
    // An empty name means Cancel. A previously chosen icon and its preview stay; with none chosen,
    // the preview is cleared.
    if (file.isEmpty()) {
        if (!m_icon) {
            IconPicture->clear();
        }
        return;
    }
    // The file is kept even when it does not load as a pixmap, in which case the preview is blank.
    m_icon = file;
    const QPixmap preview(file);
    IconPicture->setPixmap(preview.isNull() ? QPixmap()
                                            : preview.scaled(IconPicture->size(), Qt::KeepAspectRatio));
}

void IndicatorSetupForm::toggleWidth()
{
    m_wide = !m_wide;
    for (QWidget *w : m_channelWidgets)
        w->setVisible(m_wide);
    AdvancedButton->setText(m_wide ? QStringLiteral("<< Basic") : QStringLiteral("Advanced >>"));
    // adjustSize lets the height follow the shown or hidden lists before the width is set to the
    // form's fixed width.
    adjustSize();
    resize(m_wide ? WideWidth : NarrowWidth, height());
}

bool IndicatorSetupForm::eventFilter(QObject *watched, QEvent *event)
{
    // A release over a clickable label opens its picker, and the event still goes on to the base
    // filter.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == ColourLabel)
            chooseColour();
        else if (watched == DefaultColourLabel)
            chooseDefaultColour();
        else if (watched == IconPicture)
            chooseIcon();
    } else if (watched == IndicatorFlexGrid && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // Delete is consumed so the grid does not also handle it.
        deleteMapping();
        return true;
    } else if (watched == IndicatorFlexGrid && event->type() == QEvent::FocusOut) {
        // Clearing the current cell on focus loss means Delete removes nothing until a row is
        // chosen again.
        IndicatorFlexGrid->setCurrentCell(-1, -1);
    }
    return QDialog::eventFilter(watched, event);
}

void IndicatorSetupForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // m_wasActive makes sure the dialog has been active once before losing activation can close
    // it. close() also destroys it, as WA_DeleteOnClose is set.
    if (event->type() != QEvent::ActivationChange)
        return;
    // The dialog closes once another window of the client becomes active, not for its own
    // colour and file dialogs, nor for a message box (which belongs to the window it informs).
    if (isActiveWindow())
        m_wasActive = true;
    else if (m_wasActive && !m_choosing && !qobject_cast<QMessageBox *>(QApplication::activeWindow()))
        close();
}
