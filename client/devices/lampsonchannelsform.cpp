/*
 * Assigns lamp fittings to an area's channel and names the channel, all through LampStore on the
 * shared database. The area and channel combos start unselected, and area() and channel() turn an
 * empty choice into 0, which every handler takes to mean nothing chosen. Picking a channel loads
 * its name and fittings through ChannelCombo_Click, which is also the refresh run after each entry
 * and deletion. Store failures leave through the failed signal; input problems are shown in
 * message boxes.
 */
#include "lampsonchannelsform.h"

#include "lampstore.h"
#include "messagebox.h"
#include "numbertext.h"
#include "rowpopupmenu.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

LampsOnChannelsForm::LampsOnChannelsForm(const QSqlDatabase &db, QWidget *parent)
    : QWidget(parent, Qt::Window), m_db(db), m_area(new QComboBox(this)), m_channel(new QComboBox(this)),
      m_name(new QLineEdit(this)), m_quantity(new QLineEdit(this)), m_type(new QComboBox(this)),
      m_grid(new QTableWidget(0, 2, this)), m_enter(new QPushButton(QStringLiteral("Enter"), this))
{
    setObjectName(QStringLiteral("LampsOnChannelsForm"));
    setWindowTitle(QStringLiteral("Lamps On Channels"));
    // The form frees itself when closed, so no caller may keep its pointer once the window is
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    m_area->setObjectName(QStringLiteral("AreaCombo"));
    m_channel->setObjectName(QStringLiteral("ChannelCombo"));
    m_name->setObjectName(QStringLiteral("ChannelNameTextBox"));
    m_quantity->setObjectName(QStringLiteral("QtyTextBox"));
    m_type->setObjectName(QStringLiteral("LampTypeCombo"));
    m_grid->setObjectName(QStringLiteral("LampsOnChannelFlexGrid"));
    m_enter->setObjectName(QStringLiteral("enterbutton"));
    m_enter->setAutoDefault(true);
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setColumnWidth(0, 40); // twips / 15
    m_grid->setColumnWidth(1, 233);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);

    // Each area item carries its number as data; items run from 1 to 255, so area a sits at index
    // a - 1, which the naming loop below relies on.
    for (int a = 1; a <= 255; ++a)
        m_area->addItem(QString::number(a), a);
    QSqlQuery names(m_db);
    // A named area gets its name after the number, e.g. area 3 named Hall reads "3 Hall"; names
    // for numbers outside 1 to 255 are skipped, and a failed query leaves plain numbers.
    if (names.exec(QStringLiteral("SELECT Area, AreaName FROM AreaNames ORDER BY AreaName")))
        while (names.next())
            if (const int a = names.value(0).toInt(); a >= 1 && a <= 255)
                m_area->setItemText(a - 1, QStringLiteral("%1 %2").arg(a).arg(names.value(1).toString()));
    for (int c = 1; c <= 255; ++c)
        m_channel->addItem(QString::number(c));
    // Each lamp type item carries its fitting id as data, which enterbutton_Click passes to the
    // store.
    for (const LampStore::FittingType &type : LampStore(m_db).fittingTypes())
        m_type->addItem(type.description, type.id);
    // Nothing is selected at the start, so area() and channel() give 0 until the user picks.
    m_area->setCurrentIndex(-1);
    m_channel->setCurrentIndex(-1);
    m_type->setCurrentIndex(-1);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Area"), m_area);
    form->addRow(QStringLiteral("Channel"), m_channel);
    form->addRow(QStringLiteral("Description"), m_name);
    form->addRow(QStringLiteral("Qty"), m_quantity);
    form->addRow(QStringLiteral("Lamp Type"), m_type);
    form->addRow(m_enter);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("On this Channel are the following Lamp Types"), this));
    layout->addWidget(m_grid, 1);
    resize(340, 460);

    connect(m_area, &QComboBox::activated, this, &LampsOnChannelsForm::AreaCombo_Click);
    connect(m_channel, &QComboBox::activated, this, &LampsOnChannelsForm::ChannelCombo_Click);
    // editingFinished comes both on Return and on losing focus, so the name is stored either way.
    connect(m_name, &QLineEdit::editingFinished, this, &LampsOnChannelsForm::ChannelNameTextBox_LostFocus);
    // Enter moves on: from the quantity to the lamp type, from the lamp type to the Enter button,
    // which Enter then presses (autoDefault), so lamps can be added from the keyboard alone.
    connect(m_quantity, &QLineEdit::returnPressed, m_type, qOverload<>(&QWidget::setFocus));
    // The lamp type combo goes through eventFilter so that Return can move on from it.
    m_type->installEventFilter(this);
    connect(m_enter, &QPushButton::clicked, this, &LampsOnChannelsForm::enterbutton_Click);
    connect(m_grid, &QWidget::customContextMenuRequested, this, &LampsOnChannelsForm::popup);
}

LampsOnChannelsForm::~LampsOnChannelsForm()
{
    // The window going away takes the focus from the description box, which then reports that its editing
    // finished: nothing of that may reach this half-destroyed form.
    m_name->disconnect(this);
}

bool LampsOnChannelsForm::eventFilter(QObject *watched, QEvent *event)
{
    // A closed drop-down list passes Enter on to nobody; the key itself is dropped.
    if (watched == m_type && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_enter->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

int LampsOnChannelsForm::area() const
{
    // The number is read from the front of the item text, so "12 Hall" gives 12; with no item
    // chosen the result is 0.
    return m_area->currentIndex() < 0 ? 0 : NumberText::leadingInt(m_area->currentText());
}

int LampsOnChannelsForm::channel() const
{
    return m_channel->currentIndex() < 0 ? 0 : NumberText::leadingInt(m_channel->currentText());
}

void LampsOnChannelsForm::AreaCombo_Click()
{
    // Clearing the channel makes channel() 0, so no name or fitting is stored against the new area
    // until a channel is picked.
    m_channel->setCurrentIndex(-1);
}

void LampsOnChannelsForm::ChannelCombo_Click()
{
    const LampStore store(m_db);
    // The name box shows the stored name, or stays empty when the channel has none.
    m_name->setText(store.channelName(area(), channel()));
    const QList<LampStore::OnChannel> fittings = store.onChannel(area(), channel());
    m_grid->setRowCount(int(fittings.size()));
    for (int r = 0; r < fittings.size(); ++r) {
        m_grid->setItem(r, 0, new QTableWidgetItem(QString::number(fittings.at(r).number)));
        auto *description = new QTableWidgetItem(fittings.at(r).description);
        // The fitting id rides on the description item so that Delete_Click removes by id rather
        // than by text.
        description->setData(Qt::UserRole, fittings.at(r).fittingId);
        m_grid->setItem(r, 1, description);
    }
}

void LampsOnChannelsForm::ChannelNameTextBox_LostFocus()
{
    // Without an area and a channel there is nothing to name.
    if (area() == 0 || channel() == 0)
        return;
    const LampStore store(m_db);
    // The name is written even when unchanged or empty; setChannelName updates the channel's row
    // or inserts one.
    if (!store.setChannelName(area(), channel(), m_name->text()))
        emit failed(QStringLiteral("The channel name was not stored: ") + store.lastError());
}

void LampsOnChannelsForm::enterbutton_Click()
{
    // The description is checked before area and channel, and a missing one stops here with an
    // error box.
    if (m_name->text().trimmed().isEmpty()) {
        MessageBox::show(QMessageBox::Critical,
                         QStringLiteral("You need to enter a description for every channel"), QMessageBox::Ok,
                         QMessageBox::NoButton, this);
        return;
    }
    QString message;
    if (area() == 0 || channel() == 0) {
        message = QStringLiteral("You need to select an Area and Channel Number");
    } else if (NumberText::leadingNumber(m_quantity->text()) == 0 || m_type->currentIndex() < 0) {
        // The leading number only screens out an empty or zero quantity; the raw text goes to the
        // store, which checks it fully.
        message = QStringLiteral("You need to enter a Quantity and select a Lamp type");
    } else {
        // The channel name is stored first, so a channel given fittings also has its description
        // saved.
        ChannelNameTextBox_LostFocus();
        const LampStore store(m_db);
        // A negative quantity lowers the count already on the channel. The store removes the type
        // when the total falls below one, and rejects a first entry that would start below one.
        switch (store.addFittings(area(), channel(), m_type->currentData().toInt(), m_quantity->text())) {
        case LampStore::Result::Invalid:
            message = QStringLiteral(
                "The quantity must be a whole number, and a channel keeps at least one fitting "
                "of a type it carries");
            break;
        case LampStore::Result::Failed:
            message = QStringLiteral("The lamps were not stored: ") + store.lastError();
            emit failed(message);
            break;
        // Done needs no message; the grid refresh below shows the result.
        default:
            break;
        }
    }
    if (!message.isEmpty())
        MessageBox::information(message, this);
    // The grid is reloaded in every case, including after a rejected entry.
    ChannelCombo_Click();
}

void LampsOnChannelsForm::popup(const QPoint &position)
{
    RowPopupMenu::show(m_grid, position,
                       {{QStringLiteral("Delete"), [this](int row) { Delete_Click(row); }},
                        {QStringLiteral("Properties"), {}}});
}

void LampsOnChannelsForm::Delete_Click(int row)
{
    // Nothing is removed without a chosen area and channel, or for a row outside the grid.
    if (area() == 0 || channel() == 0 || row < 0 || row >= m_grid->rowCount())
        return;
    if (MessageBox::show(
            QMessageBox::Question,
            QStringLiteral("Are you sure you want to remove this fitting type from this channel?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No, this) != QMessageBox::Yes)
        return;
    const LampStore store(m_db);
    // All of this type's fittings on the channel go at once, found by the id stored on the
    // description item.
    if (store.removeFittings(area(), channel(), m_grid->item(row, 1)->data(Qt::UserRole).toInt()) !=
        LampStore::Result::Done)
        emit failed(QStringLiteral("The lamps were not removed: ") + store.lastError());
    // Reloading shows the channel as stored, whether or not the removal worked.
    ChannelCombo_Click();
}
