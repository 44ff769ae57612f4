/*
 * Window for the spreadsheet link that owns the bridge and shows the SpreadsheetLink model in a
 * table. Showing the window starts the bridge unless a link is already being made or running. The
 * bridge's signals then drive the rest: linked sets the model running and enables Exit, while
 * linkFailed and lost clear m_setUp so that the next show links again. Closing or destroying the
 * window stops the model first and then the bridge.
 */
#include "ddeform.h"

#include "messagebox.h"
#include "spreadsheetbridge.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// m_actions copies the actions before the body moves them into the link, so the monitor callback
// stays usable in this class.
DDEform::DDEform(std::unique_ptr<SpreadsheetBridge> bridge, SpreadsheetLink::Actions actions, QWidget *parent)
    : QWidget(parent, Qt::Window), m_bridge(std::move(bridge)), m_actions(actions)
{
    setObjectName(QStringLiteral("DDEform"));
    setWindowTitle(QStringLiteral("DDE communications"));
    m_link = new SpreadsheetLink(*m_bridge, std::move(actions), this);

    statuslabel = new QLabel(this);
    statuslabel->setObjectName(QStringLiteral("statuslabel"));
    statuslabel->setTextFormat(Qt::PlainText);
    m_rows = new QTableView(this);
    m_rows->setObjectName(QStringLiteral("AreaRows"));
    m_rows->setModel(m_link);
    m_rows->verticalHeader()->hide();
    m_rows->verticalHeader()->setDefaultSectionSize(16); // 240 twips apart
    m_rows->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_rows->setSelectionMode(QAbstractItemView::NoSelection);
    ExitButton = new QPushButton(QStringLiteral("Exit"), this);
    ExitButton->setObjectName(QStringLiteral("ExitButton"));
    // Exit stays disabled while linking. linked or linkFailed enables it.
    ExitButton->setEnabled(false);
    // close runs closeEvent, which stops the link.
    connect(ExitButton, &QPushButton::clicked, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_rows, 1);
    layout->addWidget(statuslabel);
    layout->addWidget(ExitButton, 0, Qt::AlignRight);
    resize(420, 480);

    connect(m_bridge.get(), &SpreadsheetBridge::linked, this, &DDEform::linked);
    connect(m_bridge.get(), &SpreadsheetBridge::linkFailed, this, &DDEform::linkFailed);
    connect(m_bridge.get(), &SpreadsheetBridge::lost, this, [this](const QString &why) {
        // A broken link stops the model and clears m_setUp, so the next showing of the window
        // links again.
        m_link->setRunning(false);
        m_setUp = false;
        statuslabel->setText(QStringLiteral("The spreadsheet link broke: ") + why);
        if (m_actions.monitor)
            m_actions.monitor(QStringLiteral("Warning **"), QStringLiteral("Spreadsheet link broke: ") + why);
    });
    // Problems are only reported: the link keeps its state.
    connect(m_bridge.get(), &SpreadsheetBridge::problem, this, [this](const QString &why) {
        if (m_actions.monitor)
            m_actions.monitor(QStringLiteral("Warning **"), QStringLiteral("Spreadsheet link: ") + why);
    });
}

DDEform::~DDEform()
{
    m_link->setRunning(false);
    m_bridge->stop();
}

QString DDEform::statusText() const
{
    return statuslabel->text();
}

void DDEform::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show while a link is being made or running, such as after a minimize, enables Exit and
    // does not start the bridge again.
    if (m_setUp) {
        ExitButton->setEnabled(true);
        return;
    }
    // Each opening after a failure or a close links again.
    m_setUp = true;
    ExitButton->setEnabled(false);
    statuslabel->setText(LinkingText);
    m_bridge->start();
}

void DDEform::linked()
{
    statuslabel->clear();
    // The area statuses are refreshed before the model starts running on the new link.
    m_link->statusRefresh();
    m_link->setRunning(true);
    ExitButton->setEnabled(true);
    if (m_actions.monitor)
        m_actions.monitor(QStringLiteral("System"), QStringLiteral("Spreadsheet link made"));
}

void DDEform::linkFailed(bool timeout, const QString &why)
{
    // Clearing m_setUp lets the next show retry the link.
    m_setUp = false;
    // Exit was held back only while the link was being made; with it given up, it closes the window.
    ExitButton->setEnabled(true);
    if (m_actions.monitor)
        m_actions.monitor(QStringLiteral("Warning **"), QStringLiteral("Spreadsheet link not made: ") + why);
    if (timeout) {
        statuslabel->setText(TimeoutText);
        // Informs only: the client goes on while nobody reads it.
        MessageBox::notify(QMessageBox::Critical, TimeoutText, this);
    } else {
        statuslabel->setText(QStringLiteral("The spreadsheet link could not be made: ") + why);
    }
}

void DDEform::closeEvent(QCloseEvent *event)
{
    // Stops the model before the bridge, and clears m_setUp so a later show starts the bridge
    // again.
    m_link->setRunning(false);
    m_bridge->stop();
    m_setUp = false;
    event->accept();
}
