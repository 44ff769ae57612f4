#pragma once

#include "spreadsheetlink.h"

#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QTableView;
class SpreadsheetBridge;

// The spreadsheet link's window ("DDE communications"): the areas with their status and the
// requests from the sheet. The link is made when the window is first shown and works while the
// window is open; closing it stops the link.
class DDEform : public QWidget
{
    Q_OBJECT
public:
    static inline const QString LinkingText = QStringLiteral("please wait - linking DDE");
    static inline const QString TimeoutText = QStringLiteral("Could not establish DDE Link. Timeout");

    DDEform(std::unique_ptr<SpreadsheetBridge> bridge, SpreadsheetLink::Actions actions,
            QWidget *parent = nullptr);
    ~DDEform() override;

    SpreadsheetLink &link() { return *m_link; }
    QString statusText() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void linked();
    void linkFailed(bool timeout, const QString &why);

    std::unique_ptr<SpreadsheetBridge> m_bridge;
    SpreadsheetLink *m_link;
    SpreadsheetLink::Actions m_actions;
    QLabel *statuslabel;
    QTableView *m_rows;
    QPushButton *ExitButton;
    bool m_setUp = false;
};
