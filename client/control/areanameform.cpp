/*
 * Lets the operator name areas 0..255 and, for a named area, presets 1..96, shown as two read-only
 * grids filled from AreaPresetNames over ConfigDatabase::db(). A double-click opens one InputForm
 * at a time, tracked by m_input. Its callback saveName checks the text, writes it and refreshes
 * the grids, and the Delete key, caught by eventFilter, removes the selected name. areaChosen ties
 * the two grids together: it enables the preset grid only when the selected area has a name and
 * reloads that area's presets. The grids must be filled before areaChosen runs, since it reads the
 * name cell of the selected row.
 */
#include "areanameform.h"

#include "areapresetnames.h"
#include "configdatabase.h"
#include "inputform.h"
#include "messagebox.h"
#include "vantorelmodule.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
constexpr int LastArea = 255;
constexpr int LastPreset = 96;

// Builds one number/name grid whose cells are not editable, so names change only through the
// naming dialog. The widths are 800/15 = 53 and 3150/15 = 210 pixels, and the minimum width is
// their sum, 263, plus 24.
QTableWidget *nameGrid(const QString &name, const QString &numberHeader, const QString &nameHeader,
                       const QString &tip, QWidget *parent)
{
    auto *grid = new QTableWidget(0, 2, parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels({numberHeader, nameHeader});
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setColumnWidth(0, 800 / 15);
    grid->setColumnWidth(1, 3150 / 15);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setToolTip(tip);
    grid->setMinimumWidth((800 + 3150) / 15 + 24);
    return grid;
}

// Refills a grid with one row per number, the names where there are any, and puts the
// selection and the scroll position back where they were.
void fillGrid(QTableWidget *grid, int first, int last, const QMap<int, QString> &names)
{
    // currentRow() is -1 before anything is selected, which becomes row 0; the min below keeps the
    // row inside the new row count.
    const int selected = std::max(0, grid->currentRow());
    const int scrolled = grid->verticalScrollBar()->value();
    grid->setUpdatesEnabled(false);
    grid->setRowCount(last - first + 1);
    for (int n = first; n <= last; ++n) {
        grid->setItem(n - first, 0, new QTableWidgetItem(QString::number(n)));
        // A number without a name gets an empty cell, so every row has an item in column 1 and
        // areaChosen and the naming methods can read it.
        grid->setItem(n - first, 1, new QTableWidgetItem(names.value(n)));
    }
    grid->selectRow(std::min(selected, grid->rowCount() - 1));
    // Restored after selectRow, which may have scrolled to the selected row.
    grid->verticalScrollBar()->setValue(scrolled);
    grid->setUpdatesEnabled(true);
}
} // namespace

AreaNameForm::AreaNameForm(const ControlServices &services, QWidget *parent)
    : QDialog(parent),
      AreasFlexGrid(
          nameGrid(QStringLiteral("AreasFlexGrid"), QStringLiteral("Area#"), QStringLiteral("Area Name"),
                   QStringLiteral("Used to give a user-friendly, english name to an Area number. Such "
                                  "as 'Boardroom' instead of Area 6"),
                   this)),
      PresetsFlexGrid(nameGrid(
          QStringLiteral("PresetsFlexGrid"), QStringLiteral("Preset#"), QStringLiteral("Preset Name"),
          QStringLiteral("Used to give a user-friendly, english name to an Preset Number. "
                         "Such as 'On Full' instead of Preset 1"),
          this)),
      ApplytoAllButton(new QPushButton(QStringLiteral("Apply this Preset Name to all Areas"), this)),
      exitbutton(new QPushButton(QStringLiteral("Ok"), this)),
      CancelButton(new QPushButton(QStringLiteral("Cancel"), this)), m_services(services)
{
    setObjectName(QStringLiteral("AreaNameForm"));
    setWindowTitle(Caption);
    // None of the buttons is auto-default, so a button does not become the dialog's default just
    // by taking focus.
    for (QPushButton *b : {ApplytoAllButton, exitbutton, CancelButton})
        b->setAutoDefault(false);

    auto *grids = new QHBoxLayout;
    grids->addWidget(AreasFlexGrid);
    auto *presetSide = new QVBoxLayout;
    presetSide->addWidget(PresetsFlexGrid, 1);
    presetSide->addWidget(ApplytoAllButton);
    grids->addLayout(presetSide);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(exitbutton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);
    resize(600, 460);

    // A click on an area refreshes the preset side for it; double-clicks open the naming dialog of
    // the grid that was clicked.
    connect(AreasFlexGrid, &QTableWidget::cellClicked, this, [this] { areaChosen(); });
    connect(AreasFlexGrid, &QTableWidget::cellDoubleClicked, this, [this] { nameArea(); });
    connect(PresetsFlexGrid, &QTableWidget::cellDoubleClicked, this, [this] { namePreset(); });
    connect(ApplytoAllButton, &QPushButton::clicked, this, &AreaNameForm::ApplytoAllButton_Click);
    connect(exitbutton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    AreasFlexGrid->installEventFilter(this);
    PresetsFlexGrid->installEventFilter(this);

    // Fills both grids, then applies the enabled state of the preset grid for row 0.
    UpdateAreaGrid();
    areaChosen();
}

int AreaNameForm::selectedArea() const
{
    // Row and area number are the same because the area grid starts at 0.
    return std::max(0, AreasFlexGrid->currentRow());
}

int AreaNameForm::selectedPreset() const
{
    // The preset grid starts at preset 1, so row 0 is preset 1; selectPreset subtracts the same 1.
    return std::max(0, PresetsFlexGrid->currentRow()) + 1;
}

void AreaNameForm::selectArea(int area)
{
    AreasFlexGrid->selectRow(area);
    areaChosen();
}

void AreaNameForm::selectPreset(int preset)
{
    PresetsFlexGrid->selectRow(preset - 1);
}

void AreaNameForm::UpdateAreaGrid()
{
    fillGrid(AreasFlexGrid, 0, LastArea, AreaPresetNames(ConfigDatabase::db()).areaNames());
    UpdatePresetGrid();
}

void AreaNameForm::UpdatePresetGrid()
{
    fillGrid(PresetsFlexGrid, 1, LastPreset,
             AreaPresetNames(ConfigDatabase::db()).presetNames(selectedArea()));
}

void AreaNameForm::areaChosen()
{
    // The presets of an area without a name cannot be named.
    const bool named = !AreasFlexGrid->item(selectedArea(), 1)->text().isEmpty();
    PresetsFlexGrid->setEnabled(named);
    // A grey background marks the disabled grid; an empty style sheet gives back the default look.
    PresetsFlexGrid->setStyleSheet(named ? QString()
                                         : QStringLiteral("QTableWidget { background: #E0E0E0; }"));
    UpdatePresetGrid();
}

InputForm *AreaNameForm::nameArea()
{
    // When a naming dialog is already open, that same dialog is returned instead of a second one.
    if (m_input)
        return m_input;
    const int area = selectedArea();
    // The area is captured now, so the name goes to the area that was selected when the dialog
    // opened.
    m_input = new InputForm(
        QStringLiteral("Name for Area "), area, AreasFlexGrid->item(area, 1)->text(),
        [this, area](const QString &text) { return saveName(true, area, text); }, this);
    // When the dialog finishes, m_input is cleared so that a new one may open, and areaChosen
    // refreshes the enabled state, since the area may have just got its first name.
    connect(m_input, &QDialog::finished, this, [this] {
        m_input = nullptr;
        areaChosen();
    });
    // open() shows the dialog window-modal and returns at once, so the caller gets the dialog
    // while it is still showing.
    m_input->open();
    return m_input;
}

InputForm *AreaNameForm::namePreset()
{
    if (m_input)
        return m_input;
    const int area = selectedArea();
    // Checked here as well as by disabling the grid, since namePreset is public and can be called
    // directly.
    if (AreasFlexGrid->item(area, 1)->text().isEmpty()) {
        MessageBox::show(QMessageBox::Critical, NameAreaFirst, QMessageBox::Ok, QMessageBox::Ok, this);
        return nullptr;
    }
    const int preset = selectedPreset();
    // Unlike the area in nameArea, the area here is not captured: saveName reads selectedArea() at
    // the moment the text is saved.
    m_input = new InputForm(
        QStringLiteral("Name for Preset "), preset, PresetsFlexGrid->item(preset - 1, 1)->text(),
        [this, preset](const QString &text) { return saveName(false, preset, text); }, this);
    connect(m_input, &QDialog::finished, this, [this] {
        m_input = nullptr;
        UpdatePresetGrid();
    });
    m_input->open();
    return m_input;
}

bool AreaNameForm::saveName(bool area, int number, const QString &text)
{
    // Returns false only for a name that IsValidName rejects; a blank name, a failed write and a
    // stored name all return true.
    if (!VantorelModule::IsValidName(text)) {
        MessageBox::show(QMessageBox::Warning, InvalidName, QMessageBox::Ok, QMessageBox::Ok, this);
        return false;
    }
    // This check runs after IsValidName, so a blank text reaches this message only if IsValidName
    // accepts it.
    if (text.trimmed().isEmpty()) {
        MessageBox::show(QMessageBox::Critical, BlankName, QMessageBox::Ok, QMessageBox::Ok, this);
        return true;
    }
    AreaPresetNames names(ConfigDatabase::db());
    const AreaPresetNames::Write written =
        area ? names.setAreaName(number, text) : names.setPresetName(selectedArea(), number, text);
    if (written == AreaPresetNames::Write::Failed) {
        writeFailed(area ? QStringLiteral("The name of area %1 could not be stored").arg(number)
                         : QStringLiteral("The name of preset %1 in area %2 could not be stored")
                               .arg(number)
                               .arg(selectedArea()),
                    names.lastError());
        return true;
    }
    // Example: a 60-character name is stored as its first 50 characters (NameWidth), and the
    // message shows those 50.
    if (written == AreaPresetNames::Write::Cut) {
        MessageBox::information(
            QStringLiteral("A name can be at most %1 characters long; it was stored as \"%2\".")
                .arg(AreaPresetNames::NameWidth)
                .arg(text.left(AreaPresetNames::NameWidth)),
            this);
    }
    // UpdateAreaGrid also refills the preset grid.
    if (area)
        UpdateAreaGrid();
    else
        UpdatePresetGrid();
    return true;
}

void AreaNameForm::deleteSelectedName(QTableWidget *grid)
{
    AreaPresetNames names(ConfigDatabase::db());
    const int area = selectedArea();
    // The grid in which Delete was pressed decides which table loses a row.
    const bool deleted =
        grid == AreasFlexGrid ? names.deleteAreaName(area) : names.deletePresetName(area, selectedPreset());
    if (!deleted)
        writeFailed(QStringLiteral("The name could not be deleted"), names.lastError());
    // Both grids are refilled and areaChosen runs again, because deleting an area's name disables
    // its preset grid.
    UpdateAreaGrid();
    areaChosen();
}

void AreaNameForm::ApplytoAllButton_Click()
{
    const int preset = selectedPreset();
    // The name is taken from the grid as shown, not read again from the database.
    const QString name = PresetsFlexGrid->item(preset - 1, 1)->text();
    if (name.isEmpty()) {
        MessageBox::information(NamePresetFirst, this);
        return;
    }
    const QString question =
        QStringLiteral(
            "This will apply the Preset Name of '%1' to preset '%2', to all Areas that you have applied "
            "a name to.\r\nNote that this will NOT replace any presets if you have previously named "
            "them something else.\r\n\r\nWould you like to continue?")
            .arg(name)
            .arg(preset);
    if (MessageBox::show(QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::NoButton, this) != QMessageBox::Yes)
        return;
    AreaPresetNames names(ConfigDatabase::db());
    // Only a failure is reported; the number of areas that got the name is not shown.
    if (names.applyPresetNameToAllAreas(preset, name) < 0)
        writeFailed(QStringLiteral("The preset name could not be given to the other areas"),
                    names.lastError());
}

void AreaNameForm::writeFailed(const QString &what, const QString &error)
{
    // A failure goes both to the monitor log and to a message box.
    m_services.addMonitorLine(QStringLiteral("ERROR ***"), what + QStringLiteral(": ") + error);
    MessageBox::information(what + QStringLiteral(". Nothing was changed.\r\n") + error, this);
}

bool AreaNameForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only the Delete key in one of the two grids is consumed; every other event goes on to
    // QDialog.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete &&
        (watched == AreasFlexGrid || watched == PresetsFlexGrid)) {
        deleteSelectedName(static_cast<QTableWidget *>(watched));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AreaNameForm::done(int result)
{
    // However the window closes, the main window's names follow the database.
    if (m_services.reloadNames)
        m_services.reloadNames();
    QDialog::done(result);
}
