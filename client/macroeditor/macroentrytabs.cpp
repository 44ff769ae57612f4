/*
 * Builds the macro editor's entry tabs, each a small form of lists and boxes with an Enter button.
 * What is chosen there is turned into macro lines, which linesEntered sends out as TaggedCommand
 * texts. UpdateControls fills the lists from MacroEntryChoices and leaves none of them with a
 * choice, so the Enter handlers first check that an index is chosen. Picking an area, a channel
 * area, a light box or an e-mail fills the lists or labels that depend on it. Number boxes are
 * checked and cut to range when editing ends and again on Enter, and SetPermissions shows only the
 * tabs the settings switch on.
 */
#include "macroentrytabs.h"

#include "clientsettings.h"
#include "lightboxstore.h"
#include "macroentrychoices.h"
#include "macrolinepacket.h"
#include "messagebox.h"
#include "numbertext.h"
#include "permissions.h"
#include "planviewlist.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVariant>

namespace {

using Kind = TaggedCommand::Kind;

// Item data roles of the plan view tree: the view's id and its full path, read back by the lookups
// and by Enter.
constexpr int ViewIdRole = Qt::UserRole;
constexpr int ViewPathRole = Qt::UserRole + 1;

QComboBox *combo(QWidget *parent, const QString &name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    // Long lists, such as the 256 areas, show 20 rows at a time.
    c->setMaxVisibleItems(20);
    return c;
}

QPushButton *enterButton(QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(QStringLiteral("Enter"), parent);
    b->setObjectName(name);
    return b;
}

QLineEdit *box(QWidget *parent, const QString &name, const QString &text)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

// Empties a list, then adds the numbers first..last, each as its own item data.
void fillNumbers(QComboBox *c, int first, int last)
{
    // Each item's data is its number, and its index is number minus first. UpdateControls and the
    // area handlers rely on this when they relabel items: with first 1, preset 12 sits at index
    // 11. No item is current afterwards.
    c->clear();
    for (int n = first; n <= last; ++n)
        c->addItem(QString::number(n), n);
    c->setCurrentIndex(-1);
}

// The fixed entries in first come before the database names and carry 0 as their id. No item is
// current afterwards, so nothing is chosen until the user picks.
void fillNames(QComboBox *c, const QList<MacroEntryChoices::Named> &names, const QStringList &first = {})
{
    c->clear();
    for (const QString &name : first)
        c->addItem(name, 0);
    for (const MacroEntryChoices::Named &n : names)
        c->addItem(n.name, n.id);
    c->setCurrentIndex(-1);
}

} // namespace

MacroEntryTabs::MacroEntryTabs(QWidget *parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("SelectionTab"));

    // Corvessa: a preset recall.
    QWidget *p = page(CorvessaTab, QStringLiteral("Corvessa"));
    auto *form = new QFormLayout(p);
    AreaCombo = combo(p, QStringLiteral("AreaCombo"));
    PresetCombo = combo(p, QStringLiteral("PresetCombo"));
    fadetimetextbox = box(p, QStringLiteral("fadetimetextbox"), QStringLiteral("1"));
    Entercorvessabutton = enterButton(p, QStringLiteral("Entercorvessabutton"));
    form->addRow(QStringLiteral("Area"), AreaCombo);
    form->addRow(QStringLiteral("Preset"), PresetCombo);
    form->addRow(QStringLiteral("Fade (secs)"), fadetimetextbox);
    form->addRow(QString(), Entercorvessabutton);

    // Corvessa Channels: one channel to a level.
    p = page(CorvessaChannelsTab, QStringLiteral("Corvessa Channels"));
    form = new QFormLayout(p);
    AreaChannelCombo = combo(p, QStringLiteral("AreaChannelCombo"));
    ChannelCombo = combo(p, QStringLiteral("ChannelCombo"));
    SetToLevelTextBox = box(p, QStringLiteral("SetToLevelTextBox"), QStringLiteral("1"));
    ChannelFadeTextBox = box(p, QStringLiteral("ChannelFadeTextBox"), QStringLiteral("1"));
    EnterCorvessaChannelButton = enterButton(p, QStringLiteral("EnterCorvessaChannelButton"));
    form->addRow(QStringLiteral("Area"), AreaChannelCombo);
    form->addRow(QStringLiteral("Channel"), ChannelCombo);
    form->addRow(QStringLiteral("Set to level (%)"), SetToLevelTextBox);
    form->addRow(QStringLiteral("Fade (secs)"), ChannelFadeTextBox);
    form->addRow(QString(), EnterCorvessaChannelButton);

    p = page(CustomCodesTab, QStringLiteral("Custom Codes"));
    form = new QFormLayout(p);
    CustomCombo = combo(p, QStringLiteral("CustomCombo"));
    EnterCustomButton = enterButton(p, QStringLiteral("EnterCustomButton"));
    form->addRow(QStringLiteral("Custom Code"), CustomCombo);
    form->addRow(QString(), EnterCustomButton);

    p = page(EmailTab, QStringLiteral("e-mail"));
    form = new QFormLayout(p);
    emailcombo = combo(p, QStringLiteral("emailcombo"));
    RecipientLabel = new QLabel(p);
    SubjectLabel = new QLabel(p);
    MessageLabel = new QLabel(p);
    // A list of recipients wraps in the tab's frame rather than being cut at its edge.
    RecipientLabel->setWordWrap(true);
    SubjectLabel->setWordWrap(true);
    MessageLabel->setWordWrap(true);
    MessageLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    EmailEnterbutton = enterButton(p, QStringLiteral("EmailEnterbutton"));
    form->addRow(QStringLiteral("Email Name"), emailcombo);
    form->addRow(QStringLiteral("Recipients"), RecipientLabel);
    form->addRow(QStringLiteral("Subject"), SubjectLabel);
    form->addRow(QString(), MessageLabel);
    form->addRow(QString(), EmailEnterbutton);

    p = page(RunMacroTab, QStringLiteral("Run Macro"));
    form = new QFormLayout(p);
    submacrocombo = combo(p, QStringLiteral("submacrocombo"));
    entersubmacrobutton = enterButton(p, QStringLiteral("entersubmacrobutton"));
    form->addRow(QStringLiteral("Run Macro"), submacrocombo);
    form->addRow(QString(), entersubmacrobutton);

    p = page(CancelMacroTab, QStringLiteral("Cancel Macro"));
    form = new QFormLayout(p);
    cancelmacrocombo = combo(p, QStringLiteral("cancelmacrocombo"));
    entercancelmacrobutton = enterButton(p, QStringLiteral("entercancelmacrobutton"));
    form->addRow(QStringLiteral("Cancel Macro"), cancelmacrocombo);
    form->addRow(QString(), entercancelmacrobutton);

    p = page(RollCallTab, QStringLiteral("Roll Call"));
    form = new QFormLayout(p);
    RollCallNameCombo = combo(p, QStringLiteral("RollCallNameCombo"));
    enterRollCallbutton = enterButton(p, QStringLiteral("enterRollCallbutton"));
    form->addRow(QStringLiteral("RollCall"), RollCallNameCombo);
    form->addRow(QString(), enterRollCallbutton);

    // Prismel: up to three box channels, each to one of its named levels.
    p = page(PrismelTab, QStringLiteral("Prismel"));
    auto *grid = new QGridLayout(p);
    grid->setVerticalSpacing(2);
    LightBoxCombo = combo(p, QStringLiteral("LightBoxCombo"));
    grid->addWidget(new QLabel(QStringLiteral("Light Box"), p), 0, 0);
    grid->addWidget(LightBoxCombo, 0, 1, 1, 2);
    for (int k = 0; k < 3; ++k) {
        ChannelNumLabel[k] = new QLabel(p);
        ChannelNumLabel[k]->setObjectName(QStringLiteral("Channel%1NumLabel").arg(k + 1));
        ChannelDescLabel[k] = new QLabel(p);
        ChannelDescLabel[k]->setObjectName(QStringLiteral("Channel%1DescLabel").arg(k + 1));
        ChCombo[k] = combo(p, QStringLiteral("Ch%1Combo").arg(k + 1));
        grid->addWidget(ChannelNumLabel[k], k + 1, 0);
        grid->addWidget(ChannelDescLabel[k], k + 1, 1);
        grid->addWidget(ChCombo[k], k + 1, 2);
    }
    enterPrismelButton = enterButton(p, QStringLiteral("enterPrismelButton"));
    grid->addWidget(enterPrismelButton, 4, 2);

    p = page(EnableDisableTab, QStringLiteral("Enable/Disable Macros"));
    form = new QFormLayout(p);
    EnableMacroCombo = combo(p, QStringLiteral("EnableMacroCombo"));
    DisableMacroCombo = combo(p, QStringLiteral("DisableMacroCombo"));
    enterEnableDisableMacroButton = enterButton(p, QStringLiteral("enterEnableDisableMacroButton"));
    form->addRow(QStringLiteral("Enable Macro"), EnableMacroCombo);
    form->addRow(QStringLiteral("Disable Macro"), DisableMacroCombo);
    form->addRow(QString(), enterEnableDisableMacroButton);
    // The filter clears the other list when one of them gains focus; see eventFilter.
    EnableMacroCombo->installEventFilter(this);
    DisableMacroCombo->installEventFilter(this);

    p = page(MediaTab, QStringLiteral("Media"));
    form = new QFormLayout(p);
    WAVfiletextbox = box(p, QStringLiteral("WAVfiletextbox"), QString());
    browsebutton = new QPushButton(QStringLiteral("Browse"), p);
    browsebutton->setObjectName(QStringLiteral("browsebutton"));
    EnterWAVFilebutton = enterButton(p, QStringLiteral("EnterWAVFilebutton"));
    form->addRow(new QLabel(QStringLiteral("Media File to play"), p));
    form->addRow(WAVfiletextbox);
    auto *row = new QHBoxLayout;
    row->addWidget(browsebutton);
    row->addWidget(EnterWAVFilebutton);
    form->addRow(row);

    p = page(PlanViewNavTab, QStringLiteral("PlanView Nav"));
    auto *planRow = new QHBoxLayout(p);
    TreeView = new QTreeWidget(p);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    EnterPlanViewNavbutton = enterButton(p, QStringLiteral("EnterPlanViewNavbutton"));
    planRow->addWidget(TreeView, 1);
    planRow->addWidget(EnterPlanViewNavbutton, 0, Qt::AlignBottom);

    // activated fires only on a user's pick, not when code changes the current index, so filling
    // the lists triggers none of these handlers.
    connect(AreaCombo, &QComboBox::activated, this, &MacroEntryTabs::AreaCombo_Click);
    connect(AreaChannelCombo, &QComboBox::activated, this, &MacroEntryTabs::AreaChannelCombo_Click);
    connect(LightBoxCombo, &QComboBox::activated, this, &MacroEntryTabs::LightBoxCombo_Click);
    connect(emailcombo, &QComboBox::activated, this, &MacroEntryTabs::emailcombo_Click);
    // The lambda drops the result of fadetimetextbox_Validate; only Enter acts on it.
    connect(fadetimetextbox, &QLineEdit::editingFinished, this, [this] { fadetimetextbox_Validate(); });
    connect(SetToLevelTextBox, &QLineEdit::editingFinished, this,
            &MacroEntryTabs::SetToLevelTextBox_LostFocus);
    connect(ChannelFadeTextBox, &QLineEdit::editingFinished, this,
            &MacroEntryTabs::ChannelFadeTextBox_LostFocus);
    connect(browsebutton, &QPushButton::clicked, this, &MacroEntryTabs::browsebutton_Click);
    connect(Entercorvessabutton, &QPushButton::clicked, this, &MacroEntryTabs::Entercorvessabutton_Click);
    connect(EnterCorvessaChannelButton, &QPushButton::clicked, this,
            &MacroEntryTabs::EnterCorvessaChannelButton_Click);
    connect(enterPrismelButton, &QPushButton::clicked, this, &MacroEntryTabs::enterPrismelButton_Click);
    connect(EmailEnterbutton, &QPushButton::clicked, this, &MacroEntryTabs::EmailEnterbutton_Click);
    connect(enterEnableDisableMacroButton, &QPushButton::clicked, this,
            &MacroEntryTabs::enterEnableDisableMacroButton_Click);
    connect(EnterPlanViewNavbutton, &QPushButton::clicked, this,
            &MacroEntryTabs::EnterPlanViewNavbutton_Click);
    // A double-click enters the view just as the Enter button does.
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, &MacroEntryTabs::EnterPlanViewNavbutton_Click);
    // These four tabs store the chosen item's text through enterChosen.
    connect(EnterCustomButton, &QPushButton::clicked, this,
            [this] { enterChosen(CustomCombo, Kind::Custom); });
    connect(entersubmacrobutton, &QPushButton::clicked, this,
            [this] { enterChosen(submacrocombo, Kind::SubMacro); });
    connect(entercancelmacrobutton, &QPushButton::clicked, this,
            [this] { enterChosen(cancelmacrocombo, Kind::CancelMacro); });
    connect(enterRollCallbutton, &QPushButton::clicked, this,
            [this] { enterChosen(RollCallNameCombo, Kind::RollCall); });
    // The media path is entered as typed, with no check that it names a file.
    connect(EnterWAVFilebutton, &QPushButton::clicked, this,
            [this] { emit linesEntered({TaggedCommand::named(Kind::Media, WAVfiletextbox->text())}); });
}

// Returns the inner frame, so callers lay out their widgets in it, while the holder is the tab
// page itself. The frame's fixed geometry keeps the widgets at the strip's top left. m_pages keeps
// the frame by tab for SetPermissions.
QWidget *MacroEntryTabs::page(Tab tab, const QString &caption)
{
    // Each tab's frame stands at the left of the strip; the line view lies over the right.
    auto *holder = new QWidget(this);
    auto *frame = new QWidget(holder);
    frame->setGeometry(6, 2, 352, 172); // above the delay entry, which lies over the strip
    frame->setObjectName(QStringLiteral("frame%1").arg(tab));
    m_pages[tab] = frame;
    addTab(holder, caption);
    return frame;
}

void MacroEntryTabs::UpdateControls()
{
    // Both area lists first get items 0..255, so item index equals area number. A stored name then
    // relabels its item: area 5 "Hall" reads "5 Hall" in the preset tab and "Hall" in the channel
    // tab. Names outside 0..255 have no item and are skipped.
    const MacroEntryChoices choices(m_db());
    fillNumbers(AreaCombo, 0, 255);
    fillNumbers(AreaChannelCombo, 0, 255);
    for (const MacroEntryChoices::Numbered &a : choices.areaNames()) {
        if (a.number < 0 || a.number > 255)
            continue;
        AreaCombo->setItemText(a.number, QStringLiteral("%1 %2").arg(a.number).arg(a.name));
        AreaChannelCombo->setItemText(a.number, a.name);
    }
    // Light boxes are listed by number only, from 1 to 255, with no names read.
    fillNumbers(LightBoxCombo, 1, 255);
    // The macro list is read once and shared by four lists. "System Restart" and "All Macros" lead
    // their lists with id 0.
    const QList<MacroEntryChoices::Named> macros = choices.macros();
    fillNames(submacrocombo, macros, {QStringLiteral("System Restart")});
    fillNames(cancelmacrocombo, macros, {QStringLiteral("All Macros")});
    fillNames(EnableMacroCombo, macros, {QStringLiteral("All Macros")});
    fillNames(DisableMacroCombo, macros);
    fillNames(CustomCombo, choices.customCodes());
    fillNames(emailcombo, choices.emails());
    fillNames(RollCallNameCombo, choices.rollCallNames());
    // Presets and channels depend on an area, so they stay empty until one is picked.
    PresetCombo->clear();
    ChannelCombo->clear();
}

// error must be non-null. A non-empty error after the load means failure, and the tree is then
// left empty.
bool MacroEntryTabs::LoadPlanViewNavTree(const QSqlDatabase &db, const QString &drawing, QString *error)
{
    TreeView->clear();
    const QList<PlanViewList::View> views = PlanViewList::load(db, drawing, error);
    if (!error->isEmpty())
        return false;
    // A view goes under its parent only if the parent came earlier in the list. An id not yet seen
    // gives null, which makes a top-level item.
    QHash<qint64, QTreeWidgetItem *> nodes;
    for (const PlanViewList::View &v : views) {
        QTreeWidgetItem *parent = nodes.value(v.parentId);
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView);
        item->setText(0, v.label);
        item->setData(0, ViewIdRole, v.id);
        item->setData(0, ViewPathRole, v.fullPath);
        nodes.insert(v.id, item);
    }
    TreeView->expandAll();
    // The first top-level view is made current so that Enter works without a pick.
    if (TreeView->topLevelItemCount() > 0)
        TreeView->setCurrentItem(TreeView->topLevelItem(0));
    return true;
}

// Walks every item of the tree, nested ones included, and returns the first with that id, or null.
static QTreeWidgetItem *findView(QTreeWidget *tree, qint64 id)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, ViewIdRole).toLongLong() == id)
            return *it;
    return nullptr;
}

QString MacroEntryTabs::planViewPath(qint64 treeViewId) const
{
    QTreeWidgetItem *item = findView(TreeView, treeViewId);
    // An id not in the tree gives an empty path.
    return item ? item->data(0, ViewPathRole).toString() : QString();
}

bool MacroEntryTabs::hasPlanView(qint64 treeViewId) const
{
    return findView(TreeView, treeViewId) != nullptr;
}

void MacroEntryTabs::selectPlanView(qint64 treeViewId)
{
    if (QTreeWidgetItem *item = findView(TreeView, treeViewId))
        TreeView->setCurrentItem(item);
}

void MacroEntryTabs::SetPermissions(const ClientSettings &settings)
{
    // Each tab's visibility follows its switch in the settings, and the Corvessa tab's frame is
    // also shown or hidden with it.
    for (const Permissions::EditorTab &t : Permissions::editorTabs()) {
        const bool on = settings.isOn(t.sw);
        setTabVisible(t.tab, on);
        if (t.tab == CorvessaTab)
            m_pages[CorvessaTab]->setVisible(on);
    }
}

void MacroEntryTabs::AreaCombo_Click()
{
    if (AreaCombo->currentIndex() < 0)
        return;
    // Each pick rebuilds presets 1..96 with no preset current, so a preset picked for the previous
    // area must be picked again. Area 3's preset 12 named "Dim" reads "12 Dim" at index 11, and
    // names outside 1..96 are skipped.
    fillNumbers(PresetCombo, 1, 96);
    for (const MacroEntryChoices::Numbered &p :
         MacroEntryChoices(m_db()).presetNames(AreaCombo->currentData().toInt()))
        if (p.number >= 1 && p.number <= 96)
            PresetCombo->setItemText(p.number - 1, QStringLiteral("%1 %2").arg(p.number).arg(p.name));
}

void MacroEntryTabs::AreaChannelCombo_Click()
{
    if (AreaChannelCombo->currentIndex() < 0)
        return;
    // Channels 1..255 are rebuilt the same way, with channel n at index n - 1.
    fillNumbers(ChannelCombo, 1, 255);
    const MacroEntryChoices choices(m_db());
    for (const MacroEntryChoices::Numbered &c : choices.channelNames(AreaChannelCombo->currentData().toInt()))
        if (c.number >= 1 && c.number <= 255)
            ChannelCombo->setItemText(c.number - 1, QStringLiteral("%1 %2").arg(c.number).arg(c.name));
}

void MacroEntryTabs::LightBoxCombo_Click()
{
    // The three rows are cleared first, so no box, or a box with fewer than three channels, leaves
    // rows blank.
    for (int k = 0; k < 3; ++k) {
        ChCombo[k]->clear();
        ChannelNumLabel[k]->clear();
        ChannelDescLabel[k]->clear();
    }
    if (LightBoxCombo->currentIndex() < 0)
        return;
    const LightBoxStore boxes(m_db());
    // The box number is read from the item text, which fillNumbers set to the number itself.
    const QList<LightBoxStore::BoxChannel> channels =
        boxes.channels(NumberText::leadingInt(LightBoxCombo->currentText()));
    // Only the first three channels get a row. Each row's list holds that channel's named levels
    // in the order they were added, with the level ids as item data.
    for (int k = 0; k < 3 && k < channels.size(); ++k) {
        ChannelNumLabel[k]->setText(QString::number(channels.at(k).channel));
        ChannelDescLabel[k]->setText(channels.at(k).description);
        for (const LightBoxStore::NamedLevel &level : boxes.levelsAsAdded(channels.at(k).id))
            ChCombo[k]->addItem(level.name, level.id);
        ChCombo[k]->setCurrentIndex(-1);
    }
}

void MacroEntryTabs::emailcombo_Click()
{
    // No e-mail chosen matches no row: the texts stay.
    if (!emailcombo->currentData().isValid())
        return;
    // An id with no row leaves the labels showing the previously chosen e-mail.
    if (const auto email = MacroEntryChoices(m_db()).email(emailcombo->currentData().toLongLong())) {
        RecipientLabel->setText(email->recipients);
        SubjectLabel->setText(email->subject);
        MessageLabel->setText(email->message);
    }
}

void MacroEntryTabs::browsebutton_Click()
{
    // The dialog opens at the current path and returns an empty string when cancelled.
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("Media File to play"), WAVfiletextbox->text(),
                                     QStringLiteral("All Files (*);;Media (*.wav *.mp3 *.mpg *.avi *.mid)"),
                                     nullptr, QFileDialog::ReadOnly);
    // A cancelled dialog leaves the path as it was.
    if (!file.isEmpty())
        WAVfiletextbox->setText(file);
}

bool MacroEntryTabs::fadetimetextbox_Validate()
{
    // Accepts a leading number up to MaxPresetFade. Above it, the box is set to 1000 and gets
    // focus back, and false tells Enter not to emit.
    if (NumberText::leadingNumber(fadetimetextbox->text()) <= MacroLinePacket::MaxPresetFade)
        return true;
    fadetimetextbox->setText(QStringLiteral("1000"));
    MessageBox::information(QStringLiteral("Fade times can not exceed 1000 secs"), this);
    fadetimetextbox->setFocus();
    return false;
}

// Returns true when it refuses, which happens when the box has no leading number. It then shows
// NotANumber filled with the caption and the text, and selects the text for retyping.
bool MacroEntryTabs::refuseNonNumber(QLineEdit *box, const QString &boxName)
{
    if (NumberText::hasLeadingNumber(box->text()))
        return false;
    MessageBox::information(NotANumber.arg(boxName, box->text()), this);
    box->setFocus();
    box->selectAll();
    return true;
}

void MacroEntryTabs::SetToLevelTextBox_LostFocus()
{
    // What is not a number stays as typed, for Enter to refuse.
    if (!NumberText::hasLeadingNumber(SetToLevelTextBox->text()))
        return;
    // For example, "150" becomes 100 and "-5" becomes 0, written back in TaggedCommand's number
    // format.
    const double level = std::clamp(NumberText::leadingNumber(SetToLevelTextBox->text()), 0.0, 100.0);
    SetToLevelTextBox->setText(TaggedCommand::number(level));
}

void MacroEntryTabs::ChannelFadeTextBox_LostFocus()
{
    // Values above MaxChannelFade become 255 and negative values become 0. A value in range is
    // left as typed.
    const double fade = NumberText::leadingNumber(ChannelFadeTextBox->text());
    if (fade > MacroLinePacket::MaxChannelFade)
        ChannelFadeTextBox->setText(QStringLiteral("255"));
    else if (fade < 0)
        ChannelFadeTextBox->setText(QStringLiteral("0"));
}

void MacroEntryTabs::Entercorvessabutton_Click()
{
    // Both lists must hold a choice; otherwise Enter does nothing and shows no message.
    if (PresetCombo->currentIndex() < 0 || AreaCombo->currentIndex() < 0)
        return;
    // Non-numbers are refused before the range check, so the user sees the number message rather
    // than the fade cap.
    if (refuseNonNumber(fadetimetextbox, QStringLiteral("Fade (secs)")))
        return;
    // Enter checks the fade as leaving the box does: a cut fade is shown, not entered.
    if (!fadetimetextbox_Validate())
        return;
    // The fade is read again as its leading number and formatted by TaggedCommand::number.
    emit linesEntered(
        {TaggedCommand::preset(AreaCombo->currentData().toInt(), PresetCombo->currentData().toInt(),
                               TaggedCommand::number(NumberText::leadingNumber(fadetimetextbox->text())))});
}

void MacroEntryTabs::EnterCorvessaChannelButton_Click()
{
    if (ChannelCombo->currentIndex() < 0 || AreaChannelCombo->currentIndex() < 0)
        return;
    // Non-numbers are refused before the LostFocus handlers run, since the level handler leaves
    // them untouched.
    if (refuseNonNumber(SetToLevelTextBox, QStringLiteral("Set to level (%)")) ||
        refuseNonNumber(ChannelFadeTextBox, QStringLiteral("Fade (secs)")))
        return;
    SetToLevelTextBox_LostFocus();
    ChannelFadeTextBox_LostFocus();
    // The level goes in as the box's text after normalising. The fade is read again and kept at 0
    // or more.
    emit linesEntered({TaggedCommand::channel(
        AreaChannelCombo->currentData().toInt(), ChannelCombo->currentData().toInt(),
        SetToLevelTextBox->text(),
        TaggedCommand::number(std::max(0.0, NumberText::leadingNumber(ChannelFadeTextBox->text()))))});
}

void MacroEntryTabs::enterPrismelButton_Click()
{
    QStringList lines;
    // Makes one line per channel row that has a level chosen, in row order. When none is chosen,
    // an empty list is still emitted.
    const int box = NumberText::leadingInt(LightBoxCombo->currentText());
    for (int k = 0; k < 3; ++k) {
        if (ChCombo[k]->currentIndex() >= 0)
            lines << TaggedCommand::prismel(box, ChannelNumLabel[k]->text(),
                                            ChCombo[k]->currentData().toLongLong());
    }
    emit linesEntered(lines);
}

void MacroEntryTabs::EmailEnterbutton_Click()
{
    // With no e-mail chosen, a message is shown and an empty list is emitted. The other tabs emit
    // nothing in that case.
    if (emailcombo->currentIndex() < 0) {
        MessageBox::information(QStringLiteral("You must select an email from the list"), this);
        emit linesEntered({});
        return;
    }
    // The line stores the e-mail's id, not its name.
    emit linesEntered({TaggedCommand::email(emailcombo->currentData().toLongLong())});
}

void MacroEntryTabs::enterEnableDisableMacroButton_Click()
{
    // The enable list wins if both hold a choice, though eventFilter normally leaves only one.
    if (EnableMacroCombo->currentIndex() >= 0)
        emit linesEntered({TaggedCommand::named(Kind::EnableMacro, EnableMacroCombo->currentText())});
    else if (DisableMacroCombo->currentIndex() >= 0)
        emit linesEntered({TaggedCommand::named(Kind::DisableMacro, DisableMacroCombo->currentText())});
}

void MacroEntryTabs::EnterPlanViewNavbutton_Click()
{
    // Nothing is entered when there is no current item or its stored path is empty. The line
    // carries both the path and the view id.
    QTreeWidgetItem *item = TreeView->currentItem();
    if (!item)
        return;
    const QString path = item->data(0, ViewPathRole).toString();
    if (path.isEmpty())
        return;
    emit linesEntered({TaggedCommand::planView(path, item->data(0, ViewIdRole).toLongLong())});
}

void MacroEntryTabs::enterChosen(QComboBox *c, Kind kind)
{
    // The chosen item's text is stored, so fixed entries such as "All Macros" go in by their text.
    if (c->currentIndex() >= 0)
        emit linesEntered({TaggedCommand::named(kind, c->currentText())});
}

bool MacroEntryTabs::eventFilter(QObject *watched, QEvent *event)
{
    // At most one of the enable and disable lists holds a choice.
    if (event->type() == QEvent::FocusIn) {
        // Focus alone clears the other list, before any pick is made in the focused one.
        if (watched == EnableMacroCombo)
            DisableMacroCombo->setCurrentIndex(-1);
        else if (watched == DisableMacroCombo)
            EnableMacroCombo->setCurrentIndex(-1);
    }
    // The event is passed on rather than consumed, so the list still takes focus.
    return QTabWidget::eventFilter(watched, event);
}
