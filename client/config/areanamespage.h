#pragma once

#include "arcacheimport.h"

#include <QWidget>

class AreaRightsFile;
class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

// The "Area/Channel Names" page: the 256 areas with a tick per area (ticked = this PC may send to
// it), written to the area-rights file at every tick and in force for the next packet; and the
// imports of names from the Arcache files and from the spreadsheet AreaChannelNames.XLS.
class AreaNamesPage : public QWidget
{
    Q_OBJECT
public:
    explicit AreaNamesPage(AreaRightsFile &rights, QWidget *parent = nullptr);

    // Ticks the areas from the rights in memory; writes nothing.
    void load();
    ArcacheImport::Options importOptions() const;

signals:
    void failed(const QString &message);
    void arcacheImportRequested();
    void spreadsheetImportRequested();

public slots:
    void SelectAllbutton_Click();
    void UnselectAllButton_Click();

private:
    void AreasAllowedListbox_ItemCheck(QListWidgetItem *item);
    void setAll(bool allowed);
    void ClearDatabaseFirstOption_Click();
    void enableFileChoice();
    bool write(const QList<int> &areas, bool allowed);

    AreaRightsFile &m_rights;
    bool m_filling = false;
    QListWidget *AreasAllowedListbox;
    QLabel *m_missingNote;
    QPushButton *SelectAllbutton;
    QPushButton *UnselectAllButton;
    QPushButton *ImportArcacheButton;
    QCheckBox *ImportAreaNamesCheckBox;
    QCheckBox *ImportPresetNamesCheckBox;
    QCheckBox *ImportChannelNamesCheckBox;
    QRadioButton *ClearDatabaseFirstOption;
    QRadioButton *OverwriteEntriesOption;
    QRadioButton *AppendEntriesOption;
    QPushButton *ImportButton;
};
