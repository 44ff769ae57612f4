/*
 * Keeps the lamp type grid in step with LampStore: every add, edit or delete ends by reloading the
 * whole grid through GetLampTypes. Enter adds a type from the two text boxes. A right click on a
 * row opens a menu whose entries act on that row. Edit opens a LampTypeEditForm whose changed
 * signal reloads the grid, while Properties reuses one LampPropertiesForm for every type. Store
 * failures go out through the failed signal as well as a message box, and the properties form's
 * failures are forwarded through the same signal.
 */
#include "lamptypeform.h"

#include "lamppropertiesform.h"
#include "lampstore.h"
#include "lamptypeeditform.h"
#include "messagebox.h"
#include "rowpopupmenu.h"

#include <algorithm>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

LampTypeForm::LampTypeForm(const QSqlDatabase &db, QWidget *parent)
    : QWidget(parent, Qt::Window), m_db(db), m_description(new QLineEdit(this)),
      m_wattage(new QLineEdit(this)), m_enter(new QPushButton(QStringLiteral("Enter"), this)),
      m_grid(new QTableWidget(0, 2, this))
{
    setObjectName(QStringLiteral("LampTypeForm"));
    setWindowTitle(QStringLiteral("Lamp Types"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_description->setObjectName(QStringLiteral("LampDescTextBox"));
    m_wattage->setObjectName(QStringLiteral("RatedWattageTextBox"));
    m_enter->setObjectName(QStringLiteral("enterbutton"));
    m_enter->setAutoDefault(true);
    m_grid->setObjectName(QStringLiteral("LampTypesFlexGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Description"), QStringLiteral("Rated Wattage")});
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setColumnWidth(0, 200);
    // "Rated Wattage" is wider than 100 pixels in larger fonts: the column takes its header's width.
    m_grid->setColumnWidth(1, std::max(100, m_grid->horizontalHeader()->sectionSizeHint(1)));
    // Both columns in sight at the first size, also once rows need the scroll bar.
    m_grid->setMinimumWidth(2 * m_grid->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                            m_grid->columnWidth(0) + m_grid->columnWidth(1));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *entry = new QFormLayout;
    entry->addRow(QStringLiteral("Lamp Description"), m_description);
    entry->addRow(QStringLiteral("Wattage"), m_wattage);
    entry->addRow(m_enter);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(entry);
    layout->addWidget(m_grid, 1);
    resize(340, 420);

    connect(m_enter, &QPushButton::clicked, this, &LampTypeForm::enterbutton_Click);
    // Return in the description moves on to the wattage, and Return there submits, so a type can
    // be entered from the keyboard alone.
    connect(m_description, &QLineEdit::returnPressed, m_wattage, qOverload<>(&QWidget::setFocus));
    connect(m_wattage, &QLineEdit::returnPressed, this, &LampTypeForm::enterbutton_Click);
    connect(m_grid, &QWidget::customContextMenuRequested, this, &LampTypeForm::popup);
    GetLampTypes();
}

LampTypeForm::~LampTypeForm() = default;

LampTypeEditForm *LampTypeForm::editForm() const
{
    return m_edit;
}

LampPropertiesForm *LampTypeForm::propertiesForm() const
{
    return m_properties;
}

void LampTypeForm::report(const QString &what, const QString &error)
{
    // The failed signal is emitted first, then the same text is shown to the user.
    const QString message = what + QStringLiteral(": ") + error;
    emit failed(message);
    MessageBox::information(message, this);
}

void LampTypeForm::GetLampTypes()
{
    // Rows come in the store's order, by description. setRowCount drops surplus rows, and setItem
    // replaces the old items of the rows that stay.
    const QList<LampStore::FittingType> types = LampStore(m_db).fittingTypes();
    m_grid->setRowCount(int(types.size()));
    for (int r = 0; r < types.size(); ++r) {
        m_grid->setItem(r, 0, new QTableWidgetItem(types.at(r).description));
        m_grid->setItem(r, 1, new QTableWidgetItem(QString::number(types.at(r).ratedWattage)));
    }
}

void LampTypeForm::enterbutton_Click()
{
    const LampStore store(m_db);
    // An Invalid entry, such as an empty description or a wattage of 0, returns quietly. Duplicate
    // and Failed are reported, and in every case but Invalid the grid is reloaded.
    switch (store.addFittingType(m_description->text(), m_wattage->text())) {
    case LampStore::Result::Invalid:
        return; // nothing to add yet
    case LampStore::Result::Duplicate:
        MessageBox::information(QStringLiteral("That Fitting Type already exists"), this);
        break;
    case LampStore::Result::Failed:
        report(QStringLiteral("The lamp type was not added"), store.lastError());
        break;
    default:
        break;
    }
    GetLampTypes();
    // findItems searches every cell and matches case-insensitively, so after a Duplicate the
    // existing type is selected. The row of the first match is selected and scrolled to the top.
    const QList<QTableWidgetItem *> added = m_grid->findItems(m_description->text(), Qt::MatchFixedString);
    if (!added.isEmpty()) {
        m_grid->selectRow(added.first()->row());
        m_grid->scrollToItem(added.first(), QAbstractItemView::PositionAtTop);
    }
}

void LampTypeForm::popup(const QPoint &position)
{
    RowPopupMenu::show(m_grid, position,
                       {{QStringLiteral("Edit"), [this](int row) { Edit_Click(row); }},
                        {QStringLiteral("Delete"), [this](int row) { Delete_Click(row); }},
                        {QStringLiteral("Properties"), [this](int row) { Properties_Click(row); }}});
}

void LampTypeForm::Edit_Click(int row)
{
    // The row comes from the pop-up menu; a row outside the grid does nothing.
    if (row < 0 || row >= m_grid->rowCount())
        return;
    // Only one edit window at a time: an open one is closed, which deletes it, before the new one
    // is made.
    if (m_edit)
        m_edit->close();
    m_edit = new LampTypeEditForm(m_db, m_grid->item(row, 0)->text(), m_grid->item(row, 1)->text(), this);
    connect(m_edit, &LampTypeEditForm::changed, this, &LampTypeForm::GetLampTypes);
    m_edit->show();
}

void LampTypeForm::Delete_Click(int row)
{
    if (row < 0 || row >= m_grid->rowCount())
        return;
    const QString description = m_grid->item(row, 0)->text();
    if (MessageBox::show(QMessageBox::Question,
                         QStringLiteral("Are you sure you want to delete '%1?'").arg(description),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No, this) != QMessageBox::Yes)
        return;
    const LampStore store(m_db);
    // Only Failed is reported; other results are silent, and the grid is reloaded either way.
    if (store.removeFittingType(description) == LampStore::Result::Failed)
        report(QStringLiteral("The lamp type was not deleted"), store.lastError());
    GetLampTypes();
}

void LampTypeForm::Properties_Click(int row)
{
    if (row < 0 || row >= m_grid->rowCount())
        return;
    // The grid shows only the description, so the type's key is looked up by it. A type no longer
    // stored does nothing.
    const std::optional<LampStore::FittingType> type =
        LampStore(m_db).fittingType(m_grid->item(row, 0)->text());
    if (!type)
        return;
    // The properties form is made once and kept in a QPointer, which becomes null if that form is
    // destroyed, so a new one is made then.
    if (!m_properties) {
        m_properties = new LampPropertiesForm(m_db, this);
        connect(m_properties, &LampPropertiesForm::failed, this, &LampTypeForm::failed);
    }
    m_properties->setFitting(type->id, type->description);
    m_properties->show();
    // raise and activateWindow bring an already open form to the front, showing the newly chosen
    // type.
    m_properties->raise();
    m_properties->activateWindow();
}
