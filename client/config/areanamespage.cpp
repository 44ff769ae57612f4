/*
 * Builds the page that lists areas 0 to 255 as tick boxes alongside the two import boxes, and
 * keeps the ticks in step with the area-rights file. load fills the ticks from the rights held in
 * memory. Each tick the user changes goes through write, which asks AreaRightsWriter to change the
 * file and then reloads the rights; if the write fails, the tick is put back. m_filling marks
 * ticks set by the code itself, so the itemChanged handler does not write them back. The import
 * buttons only emit signals, and importOptions turns the check boxes and radio buttons into
 * ArcacheImport::Options for whoever handles those signals.
 */
#include "areanamespage.h"

#include "arearightsfile.h"
#include "arearightswriter.h"
#include "messagebox.h"
#include "namedwidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QPushButton *button(const QString &caption, const QString &name)
{
    auto *b = named(new QPushButton(caption), name);
    // With auto-default off, a focused button does not become the default button that Enter
    // presses.
    b->setAutoDefault(false);
    return b;
}

} // namespace

AreaNamesPage::AreaNamesPage(AreaRightsFile &rights, QWidget *parent)
    : QWidget(parent), m_rights(rights),
      AreasAllowedListbox(named(new QListWidget, QStringLiteral("AreasAllowedListbox"))),
      m_missingNote(
          new QLabel(QStringLiteral("No area-rights file (winrights.db) was found when Vantorel started: "
                                    "every area can be sent to, and the list cannot be changed."))),
      SelectAllbutton(button(QStringLiteral("Select All"), QStringLiteral("SelectAllbutton"))),
      UnselectAllButton(button(QStringLiteral("Unselect All"), QStringLiteral("UnselectAllButton"))),
      ImportArcacheButton(
          button(QStringLiteral("Import from Arcache"), QStringLiteral("ImportArcacheButton"))),
      ImportAreaNamesCheckBox(named(new QCheckBox(QStringLiteral("Import Area Names")),
                                    QStringLiteral("ImportAreaNamesCheckBox"))),
      ImportPresetNamesCheckBox(named(new QCheckBox(QStringLiteral("Import Preset Names")),
                                      QStringLiteral("ImportPresetNamesCheckBox"))),
      ImportChannelNamesCheckBox(named(new QCheckBox(QStringLiteral("Import Channel Names")),
                                       QStringLiteral("ImportChannelNamesCheckBox"))),
      ClearDatabaseFirstOption(named(new QRadioButton(QStringLiteral("Clear Entries First")),
                                     QStringLiteral("ClearDatabaseFirstOption"))),
      OverwriteEntriesOption(named(new QRadioButton(QStringLiteral("Overwrite Entries")),
                                   QStringLiteral("OverwriteEntriesOption"))),
      AppendEntriesOption(
          named(new QRadioButton(QStringLiteral("Append Entries")), QStringLiteral("AppendEntriesOption"))),
      ImportButton(button(QStringLiteral("Import from XLS"), QStringLiteral("ImportButton")))
{
    ClearDatabaseFirstOption->setToolTip(QStringLiteral(
        "Will Clear All Previous Area, Preset and Channel names and then import entirely new information"));
    OverwriteEntriesOption->setToolTip(QStringLiteral(
        "Will overwrite any existing entries in DB with what is in Arcache. Existing entries in the DB "
        "that on not in Arcache will remain."));
    AppendEntriesOption->setToolTip(QStringLiteral("Will not clear or overwrite any existing entries."));
    // One item per area, added in order, so the row index equals the area number; ItemCheck, load
    // and setAll all rely on this. Every item starts ticked until load runs.
    for (int area = 0; area <= 255; ++area) {
        auto *item = new QListWidgetItem(QString::number(area), AreasAllowedListbox);
        // The items cannot be selected, only ticked, so a click changes the check state alone.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }

    auto *areas = new QGroupBox(QStringLiteral("Areas"), this);
    auto *areasLayout = new QVBoxLayout(areas);
    auto *notice = new QLabel(
        QStringLiteral("Only the selected Areas below will be sent onto the Network, others will be blocked"),
        areas);
    notice->setWordWrap(true);
    areasLayout->addWidget(notice);
    m_missingNote->setWordWrap(true);
    m_missingNote->setVisible(false);
    areasLayout->addWidget(m_missingNote);
    areasLayout->addWidget(AreasAllowedListbox, 1);
    auto *selectRow = new QHBoxLayout;
    selectRow->addWidget(SelectAllbutton);
    selectRow->addWidget(UnselectAllButton);
    areasLayout->addLayout(selectRow);

    auto *arcache = new QGroupBox(QStringLiteral("Import Area/Channel Names"), this);
    auto *arcacheLayout = new QGridLayout(arcache);
    auto *explanation = new QLabel(
        QStringLiteral("Imports Area names, Preset names and Channel names from Arclen Arcache files."),
        arcache);
    explanation->setWordWrap(true);
    arcacheLayout->addWidget(explanation, 0, 0, 1, 2);
    arcacheLayout->addWidget(ImportAreaNamesCheckBox, 1, 0);
    arcacheLayout->addWidget(ClearDatabaseFirstOption, 1, 1);
    arcacheLayout->addWidget(ImportPresetNamesCheckBox, 2, 0);
    arcacheLayout->addWidget(OverwriteEntriesOption, 2, 1);
    arcacheLayout->addWidget(ImportChannelNamesCheckBox, 3, 0);
    arcacheLayout->addWidget(AppendEntriesOption, 3, 1);
    arcacheLayout->addWidget(ImportArcacheButton, 4, 0, 1, 2, Qt::AlignLeft);

    auto *spreadsheet = new QGroupBox(QStringLiteral("Import Area/Channel Names"), this);
    auto *spreadsheetLayout = new QVBoxLayout(spreadsheet);
    auto *spreadsheetText = new QLabel(
        QStringLiteral(
            "Imports Area names and Channel names from AreaChannelNames.XLS in the Vantorel folder."),
        spreadsheet);
    spreadsheetText->setWordWrap(true);
    spreadsheetLayout->addWidget(spreadsheetText);
    spreadsheetLayout->addWidget(ImportButton, 0, Qt::AlignLeft);

    auto *right = new QVBoxLayout;
    right->addWidget(arcache);
    right->addWidget(spreadsheet);
    right->addStretch(1);
    auto *page = new QHBoxLayout(this);
    page->addWidget(areas, 2);
    page->addLayout(right, 3);

    // setChecked does not emit clicked, so the handler is called directly; this ticks and disables
    // the three file boxes from the start.
    ClearDatabaseFirstOption->setChecked(true);
    ClearDatabaseFirstOption_Click();

    // Connected only after the items were ticked above, so building the list writes nothing to the
    // file.
    connect(AreasAllowedListbox, &QListWidget::itemChanged, this,
            &AreaNamesPage::AreasAllowedListbox_ItemCheck);
    connect(SelectAllbutton, &QPushButton::clicked, this, &AreaNamesPage::SelectAllbutton_Click);
    connect(UnselectAllButton, &QPushButton::clicked, this, &AreaNamesPage::UnselectAllButton_Click);
    connect(ClearDatabaseFirstOption, &QRadioButton::clicked, this,
            &AreaNamesPage::ClearDatabaseFirstOption_Click);
    // Overwrite and Append both just re-enable the file boxes, which keep whatever ticks they had.
    connect(OverwriteEntriesOption, &QRadioButton::clicked, this, &AreaNamesPage::enableFileChoice);
    connect(AppendEntriesOption, &QRadioButton::clicked, this, &AreaNamesPage::enableFileChoice);
    connect(ImportArcacheButton, &QPushButton::clicked, this, &AreaNamesPage::arcacheImportRequested);
    connect(ImportButton, &QPushButton::clicked, this, &AreaNamesPage::spreadsheetImportRequested);
}

void AreaNamesPage::load()
{
    // Each setCheckState below emits itemChanged; with m_filling set, ItemCheck ignores those
    // signals, so loading writes nothing.
    m_filling = true;
    // With no rights file, the list and buttons are disabled and the note is shown, but the ticks
    // still follow AreaBlocked.
    const bool editable = !m_rights.RightsFileMissing();
    AreasAllowedListbox->setEnabled(editable);
    SelectAllbutton->setEnabled(editable);
    UnselectAllButton->setEnabled(editable);
    m_missingNote->setVisible(!editable);
    for (int area = 0; area <= 255; ++area)
        AreasAllowedListbox->item(area)->setCheckState(m_rights.AreaBlocked(area) ? Qt::Unchecked
                                                                                  : Qt::Checked);
    m_filling = false;
}

ArcacheImport::Options AreaNamesPage::importOptions() const
{
    ArcacheImport::Options options;
    options.areas = ImportAreaNamesCheckBox->isChecked();
    options.presets = ImportPresetNamesCheckBox->isChecked();
    options.channels = ImportChannelNamesCheckBox->isChecked();
    // ClearFirst takes priority, then Overwrite; if neither is checked the mode falls back to
    // Append.
    options.mode = ClearDatabaseFirstOption->isChecked() ? ArcacheImport::Mode::ClearFirst
                   : OverwriteEntriesOption->isChecked() ? ArcacheImport::Mode::Overwrite
                                                         : ArcacheImport::Mode::Append;
    return options;
}

bool AreaNamesPage::write(const QList<int> &areas, bool allowed)
{
    QString error;
    if (!AreaRightsWriter::setAllowed(areas, allowed, &error)) {
        // Whoever listens to failed hears the error first, and then the operator sees it in a
        // critical box.
        emit failed(error);
        MessageBox::critical(error, this);
        return false;
    }
    // The send path reads the rights in memory; they follow the file.
    m_rights.load();
    return true;
}

void AreaNamesPage::AreasAllowedListbox_ItemCheck(QListWidgetItem *item)
{
    if (m_filling)
        return;
    // The row is the area number, since the items were added from 0 to 255 in order.
    const int area = AreasAllowedListbox->row(item);
    const bool allowed = item->checkState() == Qt::Checked;
    if (!write({area}, allowed)) {
        // The tick goes back to what the file still says.
        m_filling = true;
        // Sets the opposite of the new tick, which is what the file still holds. m_filling is set
        // so this reversal does not trigger another write.
        item->setCheckState(allowed ? Qt::Unchecked : Qt::Checked);
        m_filling = false;
    }
}

void AreaNamesPage::setAll(bool allowed)
{
    // Does nothing without a rights file; load disables both buttons in that case anyway.
    if (m_rights.RightsFileMissing())
        return;
    QList<int> changed;
    for (int area = 0; area <= 255; ++area) {
        // Collects only the areas whose tick differs from the target. For example, Select All with
        // areas 3 and 7 unticked writes just those two, in a single call.
        if ((AreasAllowedListbox->item(area)->checkState() == Qt::Checked) != allowed)
            changed << area;
    }
    if (changed.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = write(changed, allowed);
    // The cursor is restored before the result is checked, so it is never left as a wait cursor on
    // failure.
    QApplication::restoreOverrideCursor();
    if (!written)
        return;
    // The ticks change only after the file write has succeeded; on failure the list stays as it
    // was.
    m_filling = true;
    for (int area : std::as_const(changed))
        AreasAllowedListbox->item(area)->setCheckState(allowed ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
}

void AreaNamesPage::SelectAllbutton_Click()
{
    setAll(true);
}

void AreaNamesPage::UnselectAllButton_Click()
{
    setAll(false);
}

void AreaNamesPage::ClearDatabaseFirstOption_Click()
{
    // A clearing import always takes all three files.
    for (QCheckBox *box : {ImportAreaNamesCheckBox, ImportPresetNamesCheckBox, ImportChannelNamesCheckBox}) {
        // Disabled as well as ticked, so the operator cannot untick a file and importOptions
        // reports all three.
        box->setChecked(true);
        box->setEnabled(false);
    }
}

void AreaNamesPage::enableFileChoice()
{
    // Only enables the boxes; their ticks are left as they were.
    for (QCheckBox *box : {ImportAreaNamesCheckBox, ImportPresetNamesCheckBox, ImportChannelNamesCheckBox})
        box->setEnabled(true);
}
