/*
 * Edits the named levels of one light-box channel, reading and writing them through LightBoxStore
 * on the configuration database. The area and channel are not kept as fields: area() and channel()
 * read the leading integer back from the header labels, so every store call keys on what those
 * labels show. FillChannelLevels rebuilds both the list and the favourites from the store, and
 * each write path refills after it. Picking a favourite and pressing Return in the name box both
 * go through enterbutton_Click, so one set of checks covers every add.
 */
#include "prismelchannellevelsform.h"

#include "configdatabase.h"
#include "lightboxstore.h"
#include "messagebox.h"
#include "numbertext.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

// Only the leading integer of the area text is used later, by area(), as the store's area key.
PrismelChannelLevelsForm::PrismelChannelLevelsForm(const ControlServices &services, const QString &areaText,
                                                   int channel, const QString &description, int boxNumber,
                                                   QWidget *parent)
    : QWidget(parent, Qt::Window), AreaLabel(new QLabel(areaText, this)),
      ChannelLabel(new QLabel(QString::number(channel), this)),
      ChannelDescLabel(new QLabel(description, this)), ChannelLevelsListBox(new QListWidget(this)),
      LevelTextBox(new QLineEdit(this)), PercentLabel(new QLabel(QStringLiteral("(= ??? %)"), this)),
      ChannelLevelDescTextbox(new QLineEdit(this)), FavouritesCombo(new QComboBox(this)),
      enterbutton(new QPushButton(QStringLiteral("enter"), this)),
      OkButton(new QPushButton(QStringLiteral("Ok"), this)), m_services(services), m_boxNumber(boxNumber)
{
    setObjectName(QStringLiteral("PrismelChannelLevelsForm"));
    setWindowTitle(Caption);
    ChannelLevelsListBox->setObjectName(QStringLiteral("ChannelLevelsListBox"));
    ChannelLevelsListBox->setContextMenuPolicy(Qt::DefaultContextMenu);
    FavouritesCombo->setObjectName(QStringLiteral("FavouritesCombo"));
    FavouritesCombo->setMaxVisibleItems(20);
    for (QPushButton *b : {enterbutton, OkButton})
        b->setAutoDefault(false);
    // Room for a level with a decimal ("127.5") and the cursor, whatever the font.
    const QFontMetrics metrics = LevelTextBox->fontMetrics();
    LevelTextBox->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("127.5")) +
                                  2 * metrics.averageCharWidth() + 8);

    auto *head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Area")), 0, 0);
    head->addWidget(AreaLabel, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Channel")), 1, 0);
    head->addWidget(ChannelLabel, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Channel Description")), 2, 0);
    head->addWidget(ChannelDescLabel, 2, 1);
    head->setColumnStretch(1, 1);
    auto *entry = new QGridLayout;
    entry->addWidget(new QLabel(QStringLiteral("Level")), 0, 0);
    entry->addWidget(LevelTextBox, 0, 1);
    entry->addWidget(PercentLabel, 0, 2);
    entry->addWidget(new QLabel(QStringLiteral("Name for this Level")), 1, 0);
    entry->addWidget(ChannelLevelDescTextbox, 1, 1, 1, 2);
    entry->addWidget(enterbutton, 2, 2);
    entry->addWidget(new QLabel(QStringLiteral("Favourites")), 3, 0);
    entry->addWidget(FavouritesCombo, 3, 1, 1, 2);
    entry->setRowStretch(4, 1);
    auto *middle = new QHBoxLayout;
    middle->addWidget(ChannelLevelsListBox, 1);
    middle->addLayout(entry, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(OkButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    resize(520, 300);

    connect(enterbutton, &QPushButton::clicked, this, &PrismelChannelLevelsForm::enterbutton_Click);
    connect(OkButton, &QPushButton::clicked, this, &QWidget::close);
    connect(FavouritesCombo, &QComboBox::activated, this, &PrismelChannelLevelsForm::FavouritesCombo_Click);
    // The percentage follows every keystroke and reads only the leading number, so "128abc" shows
    // "(50.2%)".
    connect(LevelTextBox, &QLineEdit::textChanged, this,
            [this](const QString &text) { PercentLabel->setText(percentText(text)); });
    // Finished editing rewrites the box to just its leading number, so "22%" becomes "22"; this
    // also fires when the box loses focus, which is why the destructor disconnects it.
    connect(LevelTextBox, &QLineEdit::editingFinished, this, [this] {
        LevelTextBox->setText(QString::number(NumberText::leadingNumber(LevelTextBox->text())));
    });
    connect(LevelTextBox, &QLineEdit::returnPressed, this, [this] { ChannelLevelDescTextbox->setFocus(); });
    // Return in the name box adds the entry and puts the cursor back in the level box, ready for
    // the next one.
    connect(ChannelLevelDescTextbox, &QLineEdit::returnPressed, this, [this] {
        enterbutton_Click();
        LevelTextBox->setFocus();
    });
    // The filter takes the Delete key and the context menu of the list.
    ChannelLevelsListBox->installEventFilter(this);
    // The labels are filled by the initialiser list, so area() and channel() already hold for this
    // first fill.
    FillChannelLevels();
}

PrismelChannelLevelsForm::~PrismelChannelLevelsForm()
{
    // The window going away takes the focus from the level box, which then reports that its editing
    // finished: nothing of that may reach this half-destroyed form.
    LevelTextBox->disconnect(this);
}

int PrismelChannelLevelsForm::area() const
{
    return NumberText::leadingInt(AreaLabel->text());
}

int PrismelChannelLevelsForm::channel() const
{
    return NumberText::leadingInt(ChannelLabel->text());
}

QString PrismelChannelLevelsForm::percentText(const QString &levelText)
{
    // For 128: 128 * 100 / 255 = 50.196, shown with one decimal as "(50.2%)".
    return QStringLiteral("(%1%)").arg(NumberText::leadingNumber(levelText) * 100.0 / 255.0, 0, 'f', 1);
}

void PrismelChannelLevelsForm::FillChannelLevels()
{
    LightBoxStore store(ConfigDatabase::db());
    ChannelLevelsListBox->clear();
    // Each row shows "level<tab>name" and keeps the level in UserRole; DeleteChannelLevel uses
    // that value as the key instead of parsing the text back.
    for (const LightBoxStore::NamedLevel &level : store.levels(area(), channel())) {
        auto *item = new QListWidgetItem(QString::number(level.level) + QLatin1Char('\t') + level.name,
                                         ChannelLevelsListBox);
        item->setData(Qt::UserRole, level.level);
    }
    FavouritesCombo->clear();
    // Favourites are fetched by this box's number; the three spaces between level and name are the
    // separator FavouritesCombo_Click splits on.
    for (const LightBoxStore::NamedLevel &level : store.favourites(m_boxNumber))
        FavouritesCombo->addItem(QString::number(level.level) + QStringLiteral("   ") + level.name);
    // Index -1 leaves the combo blank after each refill; FavouritesCombo_Click ignores negative
    // indices.
    FavouritesCombo->setCurrentIndex(-1);
}

void PrismelChannelLevelsForm::enterbutton_Click()
{
    // Both fields are required; text of only spaces counts as filled.
    if (LevelTextBox->text().isEmpty() || ChannelLevelDescTextbox->text().isEmpty()) {
        MessageBox::information(NeedBoth, this);
        return;
    }
    const double level = NumberText::leadingNumber(LevelTextBox->text());
    // The range is checked before rounding: 255.4 passes and is stored as 255, 255.6 is refused.
    if (level < 0 || level > 255) {
        MessageBox::information(OutOfRange, this);
        return;
    }
    // The level column holds whole numbers.
    LightBoxStore store(ConfigDatabase::db());
    // Rounding is half to even, so 127.5 is stored as 128 and 126.5 as 126; the store's answer
    // picks the reaction.
    switch (store.addLevel(area(), channel(), int(NumberText::roundHalfEven(level)),
                           ChannelLevelDescTextbox->text())) {
    // Only a stored level clears the entries; Duplicate and Refused leave them for the operator to
    // correct.
    case LightBoxStore::Write::Done:
        FillChannelLevels();
        LevelTextBox->clear();
        ChannelLevelDescTextbox->clear();
        return;
    case LightBoxStore::Write::Duplicate:
        MessageBox::information(Duplicate, this);
        return;
    case LightBoxStore::Write::Refused:
        MessageBox::information(store.lastError(), this);
        return;
    // Any other outcome is written to the monitor as well as shown.
    default:
        m_services.addMonitorLine(QStringLiteral("ERROR ***"),
                                  QStringLiteral("A named level could not be stored: ") + store.lastError());
        MessageBox::information(
            QStringLiteral("The named level could not be stored. Nothing was changed.\r\n") +
                store.lastError(),
            this);
        return;
    }
}

void PrismelChannelLevelsForm::FavouritesCombo_Click(int index)
{
    if (index < 0)
        return;
    const QString entry = FavouritesCombo->itemText(index);
    const int level = NumberText::leadingInt(entry);
    LevelTextBox->setText(QString::number(level));
    // For "200   Blue" the level box gets "200" and the name "Blue", then the entry is added as if
    // typed.
    ChannelLevelDescTextbox->setText(entry.mid(entry.indexOf(QLatin1String("   ")) + 3).trimmed());
    enterbutton_Click();
}

void PrismelChannelLevelsForm::DeleteChannelLevel()
{
    QListWidgetItem *item = ChannelLevelsListBox->currentItem();
    // A current row that is not selected deletes nothing.
    if (!item || !item->isSelected())
        return;
    LightBoxStore store(ConfigDatabase::db());
    if (!store.removeLevel(area(), channel(), item->data(Qt::UserRole).toInt())) {
        m_services.addMonitorLine(QStringLiteral("ERROR ***"),
                                  QStringLiteral("A named level could not be deleted: ") + store.lastError());
        MessageBox::information(
            QStringLiteral("The named level could not be deleted.\r\n") + store.lastError(), this);
    }
    // The list is refilled after a failure too, so it shows what the store now holds.
    FillChannelLevels();
}

bool PrismelChannelLevelsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ChannelLevelsListBox) {
        // The Delete key is consumed so the list never handles it.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            DeleteChannelLevel();
            return true;
        }
        // The menu appears only with a current item; otherwise the event goes on to
        // QWidget::eventFilter. The menu's Delete still passes through the selection check in
        // DeleteChannelLevel.
        if (event->type() == QEvent::ContextMenu && ChannelLevelsListBox->currentItem()) {
            QMenu menu(this);
            menu.setObjectName(QStringLiteral("RightMouseButtonMenu"));
            menu.addAction(QStringLiteral("Delete"), this, &PrismelChannelLevelsForm::DeleteChannelLevel);
            menu.exec(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
