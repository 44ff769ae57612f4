/*
 * Defines light boxes, each three consecutive channels of one area with a description per channel,
 * through LightBoxStore, and opens a PrismelChannelLevelsForm for one of them. The box combo
 * drives the rest: picking a box clears the entries and, when the store has that box, replays the
 * area and first-channel picks through chooseArea and chooseFirstChannel so the same checks run as
 * for the operator. AreaCombo_Click relists the channels with marks for those in use,
 * FirstChannelCombo_Click checks the first channel and fills the second and third from it, and
 * SaveLightBox demands all of these before writing. The choose methods map a number to combo index
 * number - 1.
 */
#include "prismellightboxform.h"

#include "areapresetnames.h"
#include "configdatabase.h"
#include "lightboxstore.h"
#include "messagebox.h"
#include "numberedlist.h"
#include "numbertext.h"
#include "prismelchannellevelsform.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PrismelLightBoxForm::PrismelLightBoxForm(const ControlServices &services, QWidget *parent)
    : QWidget(parent, Qt::Window), LightBoxCombo(new QComboBox(this)), AreaCombo(new QComboBox(this)),
      FirstChannelCombo(new QComboBox(this)), SecondChannelLabel(new QLabel(this)),
      ThirdChannelLabel(new QLabel(this)), FirstChannelTextBox(new QLineEdit(this)),
      SecondChannelTextBox(new QLineEdit(this)), ThirdChannelTextBox(new QLineEdit(this)),
      Channel1Levelsbutton(new QPushButton(QStringLiteral("Channel Levels"), this)),
      Channel2Levelsbutton(new QPushButton(QStringLiteral("Channel Levels"), this)),
      Channel3Levelsbutton(new QPushButton(QStringLiteral("Channel Levels"), this)),
      NewButton(new QPushButton(QStringLiteral("New"), this)),
      Deletebutton(new QPushButton(QStringLiteral("Delete"), this)),
      SaveButton(new QPushButton(QStringLiteral("Save"), this)),
      CancelButton(new QPushButton(QStringLiteral("Exit"), this)), m_services(services)
{
    setObjectName(QStringLiteral("PrismelLightBoxForm"));
    setWindowTitle(Caption);
    LightBoxCombo->setObjectName(QStringLiteral("LightBoxCombo"));
    // Editable so a box number can be typed; NoInsert keeps typed text out of the list, and
    // boxNumber reads the leading integer of the edit text.
    LightBoxCombo->setEditable(true);
    LightBoxCombo->setInsertPolicy(QComboBox::NoInsert);
    LightBoxCombo->setMaxVisibleItems(20);
    AreaCombo->setObjectName(QStringLiteral("AreaCombo"));
    AreaCombo->setMaxVisibleItems(20);
    FirstChannelCombo->setObjectName(QStringLiteral("FirstChannelCombo"));
    FirstChannelCombo->setMaxVisibleItems(20);
    // The captions keep two characters of room on either side; the window grows to hold them.
    for (QPushButton *button : {Channel1Levelsbutton, Channel2Levelsbutton, Channel3Levelsbutton}) {
        const QFontMetrics metrics = button->fontMetrics();
        button->setMinimumWidth(metrics.horizontalAdvance(button->text()) + 4 * metrics.averageCharWidth());
    }
    for (QLabel *label : {SecondChannelLabel, ThirdChannelLabel}) {
        // The second and third channels are shown, not picked: they always follow the first.
        label->setFrameShape(QFrame::StyledPanel);
        label->setMinimumWidth(60);
    }

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Light Box")), 0, 0);
    grid->addWidget(LightBoxCombo, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Area")), 1, 0);
    grid->addWidget(AreaCombo, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("First Channel")), 2, 0);
    grid->addWidget(FirstChannelCombo, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Description")), 2, 2);
    grid->addWidget(FirstChannelTextBox, 2, 3);
    grid->addWidget(Channel1Levelsbutton, 2, 4);
    grid->addWidget(new QLabel(QStringLiteral("Second Channel")), 3, 0);
    grid->addWidget(SecondChannelLabel, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Description")), 3, 2);
    grid->addWidget(SecondChannelTextBox, 3, 3);
    grid->addWidget(Channel2Levelsbutton, 3, 4);
    grid->addWidget(new QLabel(QStringLiteral("Third Channel")), 4, 0);
    grid->addWidget(ThirdChannelLabel, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Description")), 4, 2);
    grid->addWidget(ThirdChannelTextBox, 4, 3);
    grid->addWidget(Channel3Levelsbutton, 4, 4);
    grid->setColumnStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {NewButton, Deletebutton, SaveButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(640, 220);

    connect(LightBoxCombo, &QComboBox::activated, this, &PrismelLightBoxForm::LightBoxCombo_Click);
    connect(AreaCombo, &QComboBox::activated, this, &PrismelLightBoxForm::AreaCombo_Click);
    connect(FirstChannelCombo, &QComboBox::activated, this, &PrismelLightBoxForm::FirstChannelCombo_Click);
    connect(SaveButton, &QPushButton::clicked, this, &PrismelLightBoxForm::SaveButton_Click);
    connect(NewButton, &QPushButton::clicked, this, &PrismelLightBoxForm::NewButton_Click);
    connect(Deletebutton, &QPushButton::clicked, this, &PrismelLightBoxForm::Deletebutton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::close);
    // Each button passes its channel's position, 1 to 3.
    connect(Channel1Levelsbutton, &QPushButton::clicked, this, [this] { ChannelLevels_Click(1); });
    connect(Channel2Levelsbutton, &QPushButton::clicked, this, [this] { ChannelLevels_Click(2); });
    connect(Channel3Levelsbutton, &QPushButton::clicked, this, [this] { ChannelLevels_Click(3); });
    // Enter in the first two descriptions moves on to the next.
    connect(FirstChannelTextBox, &QLineEdit::returnPressed, SecondChannelTextBox,
            [this] { SecondChannelTextBox->setFocus(); });
    connect(SecondChannelTextBox, &QLineEdit::returnPressed, ThirdChannelTextBox,
            [this] { ThirdChannelTextBox->setFocus(); });
    // The filter watches the area list losing focus.
    AreaCombo->installEventFilter(this);
    load();
}

void PrismelLightBoxForm::load()
{
    LightBoxCombo->clear();
    AreaCombo->clear();
    FirstChannelCombo->clear();
    // Box numbers run 1..LastBox, so index i holds box i + 1, which chooseBox relies on.
    for (int b = 1; b <= LightBoxStore::LastBox; ++b)
        LightBoxCombo->addItem(QString::number(b));
    const QMap<int, QString> names = AreaPresetNames(ConfigDatabase::db()).areaNames();
    NumberedList::fill(AreaCombo, 1, AreaPresetNames::LastArea, names);
    // After a load no box is chosen and clearEntries empties the rest.
    LightBoxCombo->setCurrentIndex(-1);
    LightBoxCombo->clearEditText();
    clearEntries();
}

int PrismelLightBoxForm::boxNumber() const
{
    // Typed text such as "12abc" reads as 12; callers treat any value below 1 as no box chosen.
    return NumberText::leadingInt(LightBoxCombo->currentText());
}

void PrismelLightBoxForm::clearEntries()
{
    // Only selections and texts go; the items of the first-channel list stay until an area is
    // picked again.
    AreaCombo->setCurrentIndex(-1);
    FirstChannelCombo->setCurrentIndex(-1);
    for (QLineEdit *description : {FirstChannelTextBox, SecondChannelTextBox, ThirdChannelTextBox})
        description->clear();
    SecondChannelLabel->clear();
    ThirdChannelLabel->clear();
}

void PrismelLightBoxForm::refuse(QMessageBox::Icon icon, const QString &text)
{
    MessageBox::show(icon, text, QMessageBox::Ok, QMessageBox::Ok, this);
}

void PrismelLightBoxForm::chooseBox(int number)
{
    // Setting the index does not emit activated, so the handler is called directly to act as the
    // operator's pick.
    LightBoxCombo->setCurrentIndex(number - 1);
    LightBoxCombo_Click();
}

void PrismelLightBoxForm::chooseArea(int area)
{
    AreaCombo->setCurrentIndex(area - 1);
    AreaCombo_Click();
}

void PrismelLightBoxForm::chooseFirstChannel(int channel)
{
    FirstChannelCombo->setCurrentIndex(channel - 1);
    FirstChannelCombo_Click();
}

void PrismelLightBoxForm::LightBoxCombo_Click()
{
    // Clearing first means a number with no stored box leaves an empty form for a new box.
    clearEntries();
    if (boxNumber() < 1)
        return;
    const auto box = LightBoxStore(ConfigDatabase::db()).box(boxNumber());
    if (!box)
        return;
    // The area goes first because it rebuilds the first-channel list that chooseFirstChannel then
    // indexes.
    chooseArea(box->area);
    chooseFirstChannel(box->firstChannel);
    // A missing description yields empty text.
    FirstChannelTextBox->setText(box->descriptions.value(0));
    SecondChannelTextBox->setText(box->descriptions.value(1));
    ThirdChannelTextBox->setText(box->descriptions.value(2));
}

void PrismelLightBoxForm::AreaCombo_Click()
{
    // The used-channel marks are worked out against the box number, so an area without a box is
    // refused.
    if (boxNumber() < 1) {
        refuse(QMessageBox::Critical, SelectBoxFirst);
        return;
    }
    if (AreaCombo->currentIndex() < 0)
        return;
    // A new area voids any second and third channel shown for the old one.
    SecondChannelLabel->clear();
    ThirdChannelLabel->clear();
    const QMap<int, int> used =
        LightBoxStore(ConfigDatabase::db()).usedChannels(AreaCombo->currentData().toInt(), boxNumber());
    FirstChannelCombo->clear();
    // Every channel is listed with its plain number as item data, so a mark such as "5 (used, box#
    // 7)" never reaches the store.
    for (int c = 1; c <= LightBoxStore::LastFirstChannel; ++c)
        FirstChannelCombo->addItem(used.contains(c)
                                       ? QStringLiteral("%1 (used, box# %2)").arg(c).arg(used.value(c))
                                       : QString::number(c),
                                   c);
    // No first channel is chosen until the operator picks one.
    FirstChannelCombo->setCurrentIndex(-1);
}

void PrismelLightBoxForm::FirstChannelCombo_Click()
{
    // Labels are cleared first, so a refused or empty pick leaves no second and third channel, and
    // SaveLightBox then refuses with NoChannel.
    SecondChannelLabel->clear();
    ThirdChannelLabel->clear();
    if (FirstChannelCombo->currentIndex() < 0 || AreaCombo->currentIndex() < 0)
        return;
    const int c = FirstChannelCombo->currentData().toInt();
    int usedBy = 0;
    // Used reports the box in usedBy that holds channel c; NextUsed is answered with the rule that
    // the next two channels must be free.
    switch (LightBoxStore(ConfigDatabase::db())
                .checkFirstChannel(AreaCombo->currentData().toInt(), c, boxNumber(), &usedBy)) {
    case LightBoxStore::ChannelCheck::Used:
        refuse(QMessageBox::Information,
               QStringLiteral("This channel is used by Lightbox number %1\r\rYou can not use "
                              "this channel")
                   .arg(usedBy));
        // The refused channel is unselected so it cannot be saved.
        FirstChannelCombo->setCurrentIndex(-1);
        return;
    case LightBoxStore::ChannelCheck::NextUsed:
        refuse(QMessageBox::Information,
               QStringLiteral(
                   "The next two channels, after the one which you select, must be available to use. "
                   "Channels must be consecutive.\r\rYou should select a Channel that has two un-used "
                   "channels directly after it."));
        FirstChannelCombo->setCurrentIndex(-1);
        return;
    case LightBoxStore::ChannelCheck::Free:
        break;
    }
    // A first channel of 10 shows 11 and 12.
    SecondChannelLabel->setText(QString::number(c + 1));
    ThirdChannelLabel->setText(QString::number(c + 2));
}

bool PrismelLightBoxForm::SaveLightBox()
{
    // Checks run in the order the form is filled, box, area, descriptions, channels, and only the
    // first failure is shown.
    const int b = boxNumber();
    if (b < 1 || b > LightBoxStore::LastBox) {
        refuse(QMessageBox::Warning, NoBoxNumber);
        return false;
    }
    if (AreaCombo->currentIndex() < 0) {
        refuse(QMessageBox::Warning, NoArea);
        return false;
    }
    const QStringList descriptions = {FirstChannelTextBox->text(), SecondChannelTextBox->text(),
                                      ThirdChannelTextBox->text()};
    // This matches any empty description; text of only spaces counts as filled.
    if (descriptions.contains(QString())) {
        refuse(QMessageBox::Warning, NoDescription);
        return false;
    }
    // The labels are set only after FirstChannelCombo_Click accepted a channel, so empty labels
    // mean no accepted first channel.
    if (SecondChannelLabel->text().isEmpty() || ThirdChannelLabel->text().isEmpty() ||
        FirstChannelCombo->currentIndex() < 0) {
        refuse(QMessageBox::Warning, NoChannel);
        return false;
    }
    LightBoxStore store(ConfigDatabase::db());
    // The area and first channel come from item data, not from the shown text.
    const LightBoxStore::Box box{b, AreaCombo->currentData().toInt(),
                                 FirstChannelCombo->currentData().toInt(), descriptions};
    // Done saves without a message; Refused shows the store's reason; any other outcome is also
    // written to the monitor.
    switch (store.save(box)) {
    case LightBoxStore::Write::Done:
        return true;
    case LightBoxStore::Write::Refused:
        refuse(QMessageBox::Warning, store.lastError());
        return false;
    default:
        m_services.addMonitorLine(
            QStringLiteral("ERROR ***"),
            QStringLiteral("Light box %1 could not be saved: %2").arg(b).arg(store.lastError()));
        refuse(QMessageBox::Warning,
               QStringLiteral("Light box %1 could not be saved. Nothing was changed.\r\n%2")
                   .arg(b)
                   .arg(store.lastError()));
        return false;
    }
}

void PrismelLightBoxForm::SaveButton_Click()
{
    // A refused save keeps the entries for the operator to put right.
    if (SaveLightBox())
        load();
}

void PrismelLightBoxForm::NewButton_Click()
{
    // The box number is kept; only area, channels and descriptions are cleared.
    clearEntries();
}

void PrismelLightBoxForm::Deletebutton_Click()
{
    const int b = boxNumber();
    if (b < 1)
        return;
    LightBoxStore store(ConfigDatabase::db());
    // A number with no stored box just clears the form.
    if (!store.box(b)) {
        clearEntries();
        return;
    }
    // Whether macros still send its levels is known before the operator is asked anything.
    LightBoxStore::Write result = store.checkRemovable(b);
    // Only a removable box reaches the question; answering No leaves everything as it was.
    if (result == LightBoxStore::Write::Done) {
        const QString question =
            QStringLiteral("Delete light box %1 and the named levels of its three channels?").arg(b);
        if (MessageBox::show(QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::No, this) != QMessageBox::Yes)
            return;
        // The removal's own outcome replaces the check's and goes through the same switch.
        result = store.remove(b);
    }
    switch (result) {
    case LightBoxStore::Write::Done:
        clearEntries();
        return;
    // Here lastError holds the macros that still send the box's levels.
    case LightBoxStore::Write::InUse:
        refuse(QMessageBox::Information,
               QStringLiteral("Light box %1 can not be deleted while these macros send its levels: %2")
                   .arg(b)
                   .arg(store.lastError()));
        return;
    default:
        m_services.addMonitorLine(
            QStringLiteral("ERROR ***"),
            QStringLiteral("Light box %1 could not be deleted: %2").arg(b).arg(store.lastError()));
        refuse(QMessageBox::Warning,
               QStringLiteral("Light box %1 could not be deleted. Nothing was changed.\r\n%2")
                   .arg(b)
                   .arg(store.lastError()));
        return;
    }
}

PrismelChannelLevelsForm *PrismelLightBoxForm::ChannelLevels_Click(int k)
{
    // The box is stored first so the levels window works on saved channels; a refused save opens
    // nothing.
    if (!SaveLightBox())
        return nullptr;
    // Slot 0 is unused: channel 1 comes from the first-channel combo, 2 and 3 from the labels.
    // leadingInt reads 5 from a text such as "5 (used, box# 7)".
    const QLabel *labels[] = {nullptr, SecondChannelLabel, ThirdChannelLabel};
    const QString channelText = k == 1 ? FirstChannelCombo->currentText() : labels[k - 1]->text();
    const int channel = NumberText::leadingInt(channelText);
    if (channel <= 0)
        return nullptr;
    const QLineEdit *descriptions[] = {FirstChannelTextBox, SecondChannelTextBox, ThirdChannelTextBox};
    // Only one levels window is open at a time; it deletes itself on close, and the QPointer then
    // reads null.
    if (m_levels)
        m_levels->close();
    // The area combo text is passed as shown; the levels form reads its leading integer as the
    // area.
    m_levels = new PrismelChannelLevelsForm(m_services, AreaCombo->currentText(), channel,
                                            descriptions[k - 1]->text(), boxNumber(), this);
    m_levels->setAttribute(Qt::WA_DeleteOnClose);
    m_levels->show();
    return m_levels;
}

PrismelChannelLevelsForm *PrismelLightBoxForm::channelLevelsForm() const
{
    // Null when no levels window is open, including after one was closed.
    return m_levels;
}

bool PrismelLightBoxForm::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the area list with nothing picked picks area 1.
    if (watched == AreaCombo && event->type() == QEvent::FocusOut && AreaCombo->currentIndex() < 0 &&
        boxNumber() >= 1)
        chooseArea(1);
    // The event is never consumed, so the area list still handles the focus change.
    return QWidget::eventFilter(watched, event);
}
