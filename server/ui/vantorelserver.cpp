/*
 * Builds and drives the server's main console. Its views show the engine's own models (inbound
 * history, transmit queue, traffic grid), and its other widgets show the client lists, server
 * details, 255 area squares and serial-line check boxes. The constructor builds the widgets, menus
 * and tray, then wires the engine's signals to the window's slots. Form_Load fills the window from
 * the settings, opens comms and starts the engine. Closing takes two passes: closeEvent refuses
 * the first close and starts the line supervisor's exit pulse. When the pulse ends, finishClose
 * may ask about logged-on clients and then closes again, which runs Form_Unload to store the
 * window position and the release rate. Minimising hides the window into the tray when one exists,
 * and the grid model is live only while the window can be seen.
 */
#include "vantorelserver.h"

#include "aboutform.h"
#include "addresschanger.h"
#include "areadiagnositcsform.h"
#include "arealabel.h"
#include "areapresettable.h"
#include "clientlist.h"
#include "clientsender.h"
#include "clock.h"
#include "commsform.h"
#include "consolegridmodel.h"
#include "datagramhandler.h"
#include "linesupervision.h"
#include "monitorlog.h"
#include "numbertext.h"
#include "portprobe.h"
#include "releasehistory.h"
#include "seriallink.h"
#include "serverengine.h"
#include "servermessagebox.h"
#include "serverpictures.h"
#include "transmitqueue.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Area square colours: Grey before any activity, LightBlue while an area flashes, then Black or
// PaleYellow depending on the area's preset (see settledColour).
const QColor Grey(128, 128, 128);
const QColor LightBlue(128, 128, 255);
const QColor Black(0, 0, 0);
const QColor PaleYellow(255, 255, 128);
// Shown in CommsErrorLabel while the line supervisor reports that it is initialising. When it
// finishes, the label gets NotCommunicating back and is hidden.
const QString Initialising = QStringLiteral("...initialising, please wait...");
// Asked only when the operator closes the window while the client list is not empty; a close
// started by the program skips it.
const QString ClientsQuestion = QStringLiteral(
    "There are clients currently logged onto and using this Server. Are you sure you want to exit?");

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    return l;
}

// A server detail is cut to this width, and shown whole in its tool tip: a label as wide as its
// text would widen the whole window, and with it the image the window is painted into, to the
// length of whatever the settings file holds.
constexpr int DetailWidth = 240;

// The text is cut in the middle to DetailWidth pixels. A tool tip is set only when the text was
// cut, and it is cleared otherwise, so a full text left over from an earlier, longer value does
// not linger.
void showDetail(QLabel *label, const QString &text)
{
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideMiddle, DetailWidth);
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}

// The colour a square keeps once its flash is over.
QColor settledColour(int preset)
{
    // Only preset 4 settles to black; every other value settles to pale yellow.
    return preset == 4 ? Black : PaleYellow;
}
} // namespace

// The order of the calls matters: buildWindow creates m_grid and the labels, which connectEngine
// and followVisibility use. A default PortProbe is owned from the start, and setPortProbe can
// replace it.
VantorelServer::VantorelServer(ServerEngine *engine, QWidget *parent)
    : QMainWindow(parent), m_engine(engine), m_probe(std::make_unique<PortProbe>())
{
    setObjectName(QStringLiteral("VantorelServer"));
    setWindowTitle(Caption);
    setWindowIcon(ServerPictures::icon());
    // A 50 ms tick settles at most one expired area flash each time it fires; see
    // AreaDiagIconTimer_Timer.
    AreaDiagIconTimer.setInterval(50);
    connect(&AreaDiagIconTimer, &QTimer::timeout, this, &VantorelServer::AreaDiagIconTimer_Timer);
    // Fires once, two seconds after Form_Load starts it. It only adds the minimised flag, so any
    // other window state bits are kept.
    MinimiseMeTimer.setInterval(2000);
    MinimiseMeTimer.setSingleShot(true);
    connect(&MinimiseMeTimer, &QTimer::timeout, this,
            [this] { setWindowState(windowState() | Qt::WindowMinimized); });
    buildWindow();
    buildMenus();
    buildTray();
    connectEngine();
    followVisibility();
}

VantorelServer::~VantorelServer()
{
    // The box loses the focus while the children are destroyed; its validation must not run then.
    releaseratetextbox->disconnect(this);
}

// Takes ownership of the probe. Only a CommsForm built after this call receives it, because
// showCommsForm hands the form a raw pointer when it first creates it.
void VantorelServer::setPortProbe(std::unique_ptr<PortProbe> probe)
{
    m_probe = std::move(probe);
}

void VantorelServer::buildWindow()
{
    auto *central = new QWidget(this);
    central->setAutoFillBackground(true);
    QPalette dark = central->palette();
    dark.setColor(QPalette::Window, QColor(100, 100, 100));
    dark.setColor(QPalette::WindowText, QColor(255, 255, 255));
    central->setPalette(dark);
    setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);

    auto *rateRow = new QHBoxLayout;
    rateRow->addWidget(caption(QStringLiteral("Message Release Rate"), central));
    // This start value never reaches the link: textChanged is connected later, in connectEngine,
    // and Form_Load replaces the text with the stored rate.
    releaseratetextbox = new QLineEdit(QStringLiteral("70"), central);
    releaseratetextbox->setObjectName(QStringLiteral("releaseratetextbox"));
    // Four characters bound what can be typed. The 60 to 300 range is enforced only when editing
    // finishes, in releaseratetextbox_LostFocus.
    releaseratetextbox->setMaxLength(4);
    releaseratetextbox->setFixedWidth(60);
    releaseratetextbox->setToolTip(QStringLiteral(
        "Used to control the release of commands onto the network. Higher numbers mean slower release."));
    rateRow->addWidget(releaseratetextbox);
    rateRow->addWidget(caption(QStringLiteral("(msec)  60-300"), central));
    rateRow->addStretch();
    versionlabel = new QLabel(central);
    versionlabel->setObjectName(QStringLiteral("versionlabel"));
    rateRow->addWidget(versionlabel);
    layout->addLayout(rateRow);

    QPalette listColours;
    listColours.setColor(QPalette::Base, Grey);
    listColours.setColor(QPalette::Text, QColor(224, 224, 224));
    layout->addWidget(caption(QStringLiteral("History of inbound Messages from TCP/IP"), central));
    havedonelistbox = new QListView(central);
    havedonelistbox->setObjectName(QStringLiteral("havedonelistbox"));
    // The view shows the link's history model directly, so new entries appear without any copying
    // here. connectEngine keeps the last row selected.
    havedonelistbox->setModel(m_engine->link()->history());
    havedonelistbox->setPalette(listColours);
    havedonelistbox->setUniformItemSizes(true);
    havedonelistbox->setFixedHeight(70);
    layout->addWidget(havedonelistbox);

    auto *waitingRow = new QHBoxLayout;
    waitingRow->addWidget(
        caption(QStringLiteral("Messages inbound from TCP/IP awaiting transmission to COM Port"), central));
    waitingRow->addStretch();
    NumberWaitingLabel = new QLabel(QStringLiteral("0"), central);
    NumberWaitingLabel->setObjectName(QStringLiteral("NumberWaitingLabel"));
    waitingRow->addWidget(NumberWaitingLabel);
    layout->addLayout(waitingRow);
    todolistbox = new QListView(central);
    todolistbox->setObjectName(QStringLiteral("todolistbox"));
    todolistbox->setModel(m_engine->queue());
    // setPalette copied the palette earlier, so changing the text colour here turns only the
    // queue's text yellow; the history list keeps its light grey.
    listColours.setColor(QPalette::Text, QColor(255, 255, 0));
    todolistbox->setPalette(listColours);
    todolistbox->setUniformItemSizes(true);
    todolistbox->setFixedHeight(70);
    layout->addWidget(todolistbox);

    auto *gridRow = new QHBoxLayout;
    gridRow->addWidget(caption(QStringLiteral("COM Port activity"), central));
    LastErrorLabel = new QLabel(central);
    LastErrorLabel->setObjectName(QStringLiteral("LastErrorLabel"));
    gridRow->addWidget(LastErrorLabel, 1);
    layout->addLayout(gridRow);

    FlexGrid = new QTableView(central);
    FlexGrid->setObjectName(QStringLiteral("FlexGrid"));
    // The grid model wraps the engine's monitor log and is owned by this window. followVisibility
    // switches it between live and idle.
    m_grid = new ConsoleGridModel(m_engine->monitor(), this);
    FlexGrid->setModel(m_grid);
    FlexGrid->setColumnHidden(0, true);
    // Wide enough for what each column holds at its longest: a whole packet text, a whole stamp.
    const QFontMetrics metrics(FlexGrid->font());
    const int padding = 16;
    // Sample texts, indexed by column. Entry 0 belongs to the hidden column and is never measured.
    // The loop also leaves out the last column, which stretches to fill the rest of the view.
    const QString widest[] = {QString(), QStringLiteral("99999"), MonitorLog::TypeHeartBeat,
                              QStringLiteral("DD DD DD DD DD DD DD DD"),
                              QStringLiteral("28/12/2026 23:58:58")};
    // Each measured column gets the pixel advance of its sample plus 16: for example, the width of
    // "99999" in the grid's font, plus 16.
    for (int c = 1; c < MonitorLog::ColumnCount - 1; ++c)
        FlexGrid->setColumnWidth(c, metrics.horizontalAdvance(widest[c]) + padding);
    FlexGrid->verticalHeader()->hide();
    FlexGrid->verticalHeader()->setDefaultSectionSize(18);
    FlexGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FlexGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FlexGrid->horizontalHeader()->setSectionsClickable(true);
    FlexGrid->horizontalHeader()->setStretchLastSection(true);
    // A header click does not sort the view. It goes to sortByColumn, which reorders the monitor
    // log itself.
    connect(FlexGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &VantorelServer::sortByColumn);
    layout->addWidget(FlexGrid, 1);

    auto *buttons = new QHBoxLayout;
    // Freezing only stops the grid from scrolling to new rows. Rows still arrive while the display
    // is frozen.
    FreezeDisplayButton = new QPushButton(QStringLiteral("Freeze Display"), central);
    FreezeDisplayButton->setObjectName(QStringLiteral("FreezeDisplayButton"));
    connect(FreezeDisplayButton, &QPushButton::clicked, this, &VantorelServer::FreezeDisplayButton_Click);
    ClearButton = new QPushButton(QStringLiteral("Clear Display"), central);
    ClearButton->setObjectName(QStringLiteral("ClearButton"));
    connect(ClearButton, &QPushButton::clicked, this, &VantorelServer::ClearButton_Click);
    buttons->addWidget(FreezeDisplayButton);
    buttons->addWidget(ClearButton);
    buttons->addStretch();
    layout->addLayout(buttons);

    auto *frames = new QHBoxLayout;
    frames->addWidget(buildDetailsFrame());
    frames->addWidget(buildUsersFrame(), 1);
    frames->addWidget(buildAreaFrame());
    frames->addWidget(buildComDiagsFrame());
    auto *arrows = new QLabel(central);
    arrows->setObjectName(QStringLiteral("VelonArrowsImage"));
    arrows->setPixmap(ServerPictures::busArrows());
    frames->addWidget(arrows, 0, Qt::AlignBottom);
    layout->addLayout(frames);

    // Starts hidden with the not-communicating text. It is shown by the link's portNotOpen signal,
    // by OpenComms on a port error, and during line initialisation.
    CommsErrorLabel = new QLabel(NotCommunicating, central);
    CommsErrorLabel->setObjectName(QStringLiteral("CommsErrorLabel"));
    CommsErrorLabel->setStyleSheet(QStringLiteral("color: rgb(255, 255, 0); font-weight: bold;"));
    CommsErrorLabel->hide();
    layout->addWidget(CommsErrorLabel);

    // Window sizes here, and the stored positions, are divided by Twips to get pixels; Form_Unload
    // multiplies by Twips again when it stores the position.
    setMinimumHeight(9000 / Twips);
    resize(StartWidth / Twips, StartHeight / Twips);
}

QWidget *VantorelServer::buildDetailsFrame()
{
    auto *frame = new QGroupBox(QStringLiteral("Server Details"), centralWidget());
    frame->setObjectName(QStringLiteral("ServerDetailsFrame"));
    auto *grid = new QGridLayout(frame);
    // Puts a caption in column 0 and an empty value label in column 1 of the given row, and
    // returns the value label so UpdateServerDetails can fill it.
    auto value = [&](const QString &name, const QString &title, int row) {
        grid->addWidget(new QLabel(title, frame), row, 0);
        auto *l = new QLabel(frame);
        l->setObjectName(name);
        grid->addWidget(l, row, 1);
        return l;
    };
    ServerNameLabel = value(QStringLiteral("ServerNameLabel"), QStringLiteral("Server Name"), 0);
    IPAddressLabel = value(QStringLiteral("IPAddressLabel"), QStringLiteral("IP Address"), 1);
    IPPortsUsedLabel = value(QStringLiteral("IPPortsUsedLabel"), QStringLiteral("IP Ports used"), 2);
    ServerTypeLabel = value(QStringLiteral("ServerTypeLabel"), QStringLiteral("Server Type"), 3);
    SerialPortinUseLabel =
        value(QStringLiteral("SerialPortinUseLabel"), QStringLiteral("Serial Port in Use"), 4);
    // With this filter, a double-click on the serial port value toggles the hidden Com Diags
    // frame; see eventFilter.
    SerialPortinUseLabel->installEventFilter(this);
    return frame;
}

QWidget *VantorelServer::buildUsersFrame()
{
    auto *frame = new QGroupBox(QStringLiteral("Users Logged On"), centralWidget());
    frame->setObjectName(QStringLiteral("UsersLoggedOnFrame"));
    auto *grid = new QGridLayout(frame);
    // The two lists are filled in parallel by showClients: row n of the address list and row n of
    // the name list belong to the same client.
    WhoAreTheyListbox = new QListWidget(frame);
    WhoAreTheyListbox->setObjectName(QStringLiteral("WhoAreTheyListbox"));
    WhoAreTheyNamesListbox = new QListWidget(frame);
    WhoAreTheyNamesListbox->setObjectName(QStringLiteral("WhoAreTheyNamesListbox"));
    // The lists take the height the row has; the traffic grid above gets the rest.
    for (QListWidget *list : {WhoAreTheyListbox, WhoAreTheyNamesListbox})
        list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    // A name stays beside its address while the names are scrolled.
    connect(WhoAreTheyNamesListbox->verticalScrollBar(), &QScrollBar::valueChanged,
            WhoAreTheyListbox->verticalScrollBar(), &QScrollBar::setValue);
    // This is placeholder text only: Form_Load and the client handlers overwrite it with the
    // engine's users text.
    NumberofUsersLabel = new QLabel(QStringLiteral("Number of users logged on"), frame);
    NumberofUsersLabel->setObjectName(QStringLiteral("NumberofUsersLabel"));
    grid->addWidget(WhoAreTheyListbox, 0, 0);
    grid->addWidget(WhoAreTheyNamesListbox, 0, 1);
    grid->addWidget(NumberofUsersLabel, 1, 0, 1, 2);
    return frame;
}

QWidget *VantorelServer::buildAreaFrame()
{
    AreaDiagnosticsFrame = new QGroupBox(QStringLiteral("Area Diags"), centralWidget());
    AreaDiagnosticsFrame->setObjectName(QStringLiteral("AreaDiagnosticsFrame"));
    const int side = 135 / Twips;
    const int pitch = 120 / Twips;
    // The squares are placed by absolute geometry in 16 columns, with no layout. Area 17 has
    // (17−1)%16 = 0 and (17−1)/16 = 1, so it starts row 1; area 255 lands in column 14 of row 15.
    for (int area = 1; area <= 255; ++area) {
        auto *square = new AreaLabel(area, AreaDiagnosticsFrame);
        square->setObjectName(QStringLiteral("AreaLabel%1").arg(area));
        square->setGeometry(8 + (area - 1) % 16 * pitch, 22 + (area - 1) / 16 * pitch, side, side);
        connect(square, &AreaLabel::clicked, this, &VantorelServer::showAreaDiagnostics);
        // m_areaLabels is indexed by area number, 1 to 255, so index 0 is never filled; flashArea
        // rejects numbers outside that range.
        m_areaLabels[area] = square;
    }
    // Without a layout the frame cannot size itself, so it is given room for 16 rows and columns
    // of squares plus margins.
    AreaDiagnosticsFrame->setFixedSize(16 + 16 * pitch + side, 30 + 16 * pitch + side);
    // It stays hidden until Form_Load applies the ShowAreaDiagnostics option.
    AreaDiagnosticsFrame->hide();
    return AreaDiagnosticsFrame;
}

QWidget *VantorelServer::buildComDiagsFrame()
{
    ComDiagsFrame = new QGroupBox(QStringLiteral("Com Diags"), centralWidget());
    ComDiagsFrame->setObjectName(QStringLiteral("ComDiagsFrame"));
    auto *box = new QVBoxLayout(ComDiagsFrame);
    auto check = [&](const QString &name, const QString &text) {
        auto *c = new QCheckBox(text, ComDiagsFrame);
        c->setObjectName(name);
        box->addWidget(c);
        return c;
    };
    // The boxes are connected through clicked rather than toggled. clicked comes only from the
    // operator, so the supervisor hears only the operator's changes, and showLines can set the
    // boxes without echoing its own state back.
    DTRLineCheckBox = check(QStringLiteral("DTRLineCheckBox"), QStringLiteral("DTR Line"));
    RTSLineCheckBox = check(QStringLiteral("RTSLineCheckBox"), QStringLiteral("RTS Line"));
    CDCheck = check(QStringLiteral("CDCheck"), QStringLiteral("CD Line"));
    CTSCheck = check(QStringLiteral("CTSCheck"), QStringLiteral("CTS Line"));
    DSRCheck = check(QStringLiteral("DSRCheck"), QStringLiteral("DSR Line"));
    LineSupervision *lines = m_engine->lines();
    // Every change of a box by the operator runs the box's action, as the timer's changes do.
    connect(DTRLineCheckBox, &QCheckBox::clicked, lines, &LineSupervision::setDtr);
    connect(RTSLineCheckBox, &QCheckBox::clicked, lines, &LineSupervision::setRts);
    connect(CDCheck, &QCheckBox::clicked, lines, &LineSupervision::setCd);
    connect(CTSCheck, &QCheckBox::clicked, lines, &LineSupervision::setCts);
    connect(DSRCheck, &QCheckBox::clicked, lines, &LineSupervision::setDsr);
    // It stays hidden until the serial-port label is double-clicked.
    ComDiagsFrame->hide();
    return ComDiagsFrame;
}

void VantorelServer::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    QMenu *options = file->addMenu(QStringLiteral("Options"));
    MinimiseMenuItem = options->addAction(QStringLiteral("Minimise at Start up"));
    MinimiseMenuItem->setObjectName(QStringLiteral("MinimiseMenuItem"));
    MinimiseMenuItem->setCheckable(true);
    // Each option is written to the settings as soon as it is toggled, not when the window closes.
    connect(MinimiseMenuItem, &QAction::triggered, this, [this](bool on) {
        m_engine->settings().setFlag(QStringLiteral("Options"), QStringLiteral("MinimiseAtStartUp"), on);
    });
    ShowAreaDiagnosticsMenuItem = options->addAction(QStringLiteral("Show Area Diagnostics"));
    ShowAreaDiagnosticsMenuItem->setObjectName(QStringLiteral("ShowAreaDiagnosticsMenuItem"));
    ShowAreaDiagnosticsMenuItem->setCheckable(true);
    connect(ShowAreaDiagnosticsMenuItem, &QAction::triggered, this, [this](bool on) {
        m_engine->settings().setFlag(QStringLiteral("Options"), QStringLiteral("ShowAreaDiagnostics"), on);
        AreaDiagnosticsFrame->setVisible(on);
    });
    QAction *exit = file->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("ExitMenuItem"));
    // Exit goes through closeFromProgram, so the question about logged-on clients is skipped, but
    // the exit pulse still runs.
    connect(exit, &QAction::triggered, this, &VantorelServer::closeFromProgram);
    // Comms is a plain action on the menu bar, not a menu, so a single click opens the settings
    // form.
    QAction *comms = menuBar()->addAction(QStringLiteral("Comms"));
    comms->setObjectName(QStringLiteral("Comms"));
    connect(comms, &QAction::triggered, this, &VantorelServer::showCommsForm);
    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    QAction *about = help->addAction(QStringLiteral("About"));
    about->setObjectName(QStringLiteral("About"));
    connect(about, &QAction::triggered, this, &VantorelServer::showAbout);
}

void VantorelServer::buildTray()
{
    // Without a notification area the window stays the way back in: it is not hidden then.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    cSysTray1 = new QSystemTrayIcon(ServerPictures::icon(), this);
    cSysTray1->setToolTip(QStringLiteral("VantorelServer"));
    // Only a double-click restores the window; a single click on the tray icon does nothing.
    connect(cSysTray1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            restoreFromTray();
    });
    cSysTray1->show();
}

void VantorelServer::connectEngine()
{
    connect(m_engine->link(), &SerialLink::portNotOpen, CommsErrorLabel, &QWidget::show);
    connect(m_engine->lines(), &LineSupervision::initialising, this, [this](bool running) {
        if (running) {
            CommsErrorLabel->setText(Initialising);
            CommsErrorLabel->show();
        } else {
            CommsErrorLabel->hide();
            CommsErrorLabel->setText(NotCommunicating);
        }
    });
    connect(m_engine->lines(), &LineSupervision::linesChanged, this, &VantorelServer::showLines);
    // Closing depends on this signal: closeEvent only starts the pulse, and the window really
    // closes only when finishClose runs.
    connect(m_engine->lines(), &LineSupervision::exitPulseFinished, this, &VantorelServer::finishClose);
    // A thousand log-ons in a second redraw the lists a few times, not a thousand times.
    m_showClientsTimer.setSingleShot(true);
    m_showClientsTimer.setInterval(ShowClientsDelay);
    connect(&m_showClientsTimer, &QTimer::timeout, this, &VantorelServer::showClients);
    // The timer starts only when it is idle, so a burst of changes produces one showClients,
    // ShowClientsDelay after the first change; later changes do not push it back.
    connect(m_engine->clients(), &ClientList::changed, &m_showClientsTimer, [this] {
        if (!m_showClientsTimer.isActive())
            m_showClientsTimer.start();
    });
    // Each handled datagram refreshes only the users count text, without rebuilding the client
    // lists.
    connect(m_engine->handler(), &DatagramHandler::handled, this,
            [this] { NumberofUsersLabel->setText(m_engine->clients()->usersText()); });
    connect(m_engine->sender(), &ClientSender::lastErrorChanged, LastErrorLabel, &QLabel::setText);
    connect(m_engine, &ServerEngine::areaFlashed, this, &VantorelServer::flashArea);
    connect(m_engine, &ServerEngine::detailsChanged, this, &VantorelServer::UpdateServerDetails);
    // A restart from the address changer closes the window as the program would, with no question
    // about clients.
    connect(m_engine->addressChanger(), &AddressChanger::restartStarted, this,
            &VantorelServer::closeFromProgram);
    connect(m_engine->queue(), &TransmitQueue::countChanged, this,
            [this](int count) { NumberWaitingLabel->setText(QString::number(count)); });
    // Selecting the newest row keeps the history list following what arrives last.
    connect(m_engine->link()->history(), &QAbstractItemModel::rowsInserted, this, [this] {
        const QAbstractItemModel *m = havedonelistbox->model();
        havedonelistbox->setCurrentIndex(m->index(m->rowCount() - 1, 0));
    });
    // The view scrolls only when the newest row is out of sight and the display is not frozen, and
    // it puts that row at the top. Column 1 is used because column 0 is hidden.
    connect(m_grid, &ConsoleGridModel::rowsShown, this, [this] {
        if (m_displayFrozen)
            return;
        const QModelIndex index = m_grid->index(m_grid->rowCount() - 1, 1);
        if (!FlexGrid->viewport()->rect().contains(FlexGrid->visualRect(index)))
            FlexGrid->scrollTo(index, QAbstractItemView::PositionAtTop);
    });
    connect(releaseratetextbox, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The release timer takes the box's value at every tick, validated or not.
        m_engine->link()->setReleaseRate(NumberText::leadingInt(text));
    });
    // Fires when Return is pressed or the box loses focus. It clamps the text and also sets the
    // release timer's interval, which the textChanged handler does not.
    connect(releaseratetextbox, &QLineEdit::editingFinished, this,
            &VantorelServer::releaseratetextbox_LostFocus);
}

void VantorelServer::Form_Load()
{
    ServerSettings &s = m_engine->settings();
    versionlabel->setText(ServerEngine::versionText());
    // The rate is in the box before anything can end the server: the end stores the box's value.
    int rate = NumberText::leadingInt(
        s.value(QStringLiteral("Releaserate"), QStringLiteral("time"), QStringLiteral("80")));
    // Any stored rate whose leading integer is below 26 is replaced by 80: a stored "20" becomes
    // 80. setText fires textChanged, so the link receives the rate at once.
    if (rate < 26)
        rate = 80;
    releaseratetextbox->setText(QString::number(rate));
    if (m_engine->needsCommsSettings() && m_askForCommsSettings) {
        // The first start on this PC: the settings come first, and the link opens when they are
        // saved. The window waits for them without holding up the rest, SIGTERM included.
        showCommsForm();
    } else {
        OpenComms();
    }
    // Every square starts grey, with its area number as tool tip, until a flash changes it.
    for (int area = 1; area <= 255; ++area) {
        m_areaLabels[area]->setColours(Grey);
        m_areaLabels[area]->setToolTip(QStringLiteral("Area %1").arg(area));
    }
    // The engine starts only after comms were opened or the settings form was put up.
    m_engine->start();
    resize(StartWidth / Twips, StartHeight / Twips);
    const bool showAreas = s.flag(QStringLiteral("Options"), QStringLiteral("ShowAreaDiagnostics"), true);
    ShowAreaDiagnosticsMenuItem->setChecked(showAreas);
    AreaDiagnosticsFrame->setVisible(showAreas);
    const bool minimise = s.flag(QStringLiteral("Options"), QStringLiteral("MinimiseAtStartUp"), false);
    MinimiseMenuItem->setChecked(minimise);
    if (minimise)
        MinimiseMeTimer.start();
    // The stored position is in the same units as the sizes and is divided by Twips here;
    // Form_Unload stores it back multiplied.
    move(NumberText::leadingInt(s.value(QStringLiteral("Position"), QStringLiteral("Left"))) / Twips,
         NumberText::leadingInt(s.value(QStringLiteral("Position"), QStringLiteral("Top"))) / Twips);
    NumberofUsersLabel->setText(QStringLiteral("0 clients logged on"));
}

// Runs from Form_Load and again on each save of the comms form, so it must work when called more
// than once.
void VantorelServer::OpenComms()
{
    if (m_engine->needsCommsSettings()) {
        // Nobody answered the window (or nobody could): say what is missing and serve the network anyway.
        m_engine->monitor()->add(MonitorLog::TypeError, QString(), Clock::now(),
                                 QStringLiteral("No serial settings stored in %1: the bus is not opened")
                                     .arg(m_engine->settings().fileName()));
    }
    // The label is hidden before each attempt, so a retry that succeeds clears an earlier error.
    CommsErrorLabel->hide();
    const ServerEngine::OpenOutcome outcome = m_engine->OpenComms();
    switch (outcome.portError) {
    case SerialBusPort::OpenError::InUse:
        CommsErrorLabel->show();
        ServerMessageBox::show(
            this, QMessageBox::Critical,
            QStringLiteral("The COM Port is already in use. Perhaps another application is using it?"));
        break;
    case SerialBusPort::OpenError::NotAvailable:
        CommsErrorLabel->show();
        ServerMessageBox::show(this, QMessageBox::Critical,
                               QStringLiteral("The COM port you have selected is not available for use"));
        break;
    default:
        // Other failures show no box: the release timer shows the label when it finds the port closed.
        break;
    }
    // A failed bind only warns: the serial side stays as it was opened. When the port is
    // privileged, the text adds the port number and this program's path for the setcap command.
    if (!outcome.bind.bound) {
        QString text =
            QStringLiteral("The IP port is in use by another application, so TCP/IP comms will not work");
        if (outcome.bind.privileged)
            text += QStringLiteral(
                        "\n\nOn Linux only root, or a program given the CAP_NET_BIND_SERVICE capability, may "
                        "use port %1. Give it to the server once with:\n"
                        "sudo setcap 'cap_net_bind_service=+ep' %2")
                        .arg(m_engine->endpoint()->serverPort())
                        .arg(QCoreApplication::applicationFilePath());
        ServerMessageBox::show(this, QMessageBox::Critical, text);
    }
    // The detail labels are refreshed after every attempt, so they show what was actually opened.
    UpdateServerDetails();
}

// True on Qt's offscreen and minimal platform plugins, where no window can be seen.
bool VantorelServer::headless()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

// Name, address and serial port are cut to fit the frame, with their full text in a tool tip.
// Ports and type are set whole.
void VantorelServer::UpdateServerDetails()
{
    showDetail(ServerNameLabel, m_engine->serverName());
    showDetail(IPAddressLabel, m_engine->ipAddress());
    IPPortsUsedLabel->setText(m_engine->portsUsed());
    ServerTypeLabel->setText(m_engine->serverType());
    showDetail(SerialPortinUseLabel, m_engine->serialPortInUse());
}

void VantorelServer::releaseratetextbox_LostFocus()
{
    // Out-of-range values are clamped and the box is corrected: "45" becomes 60, "350" becomes
    // 300. An in-range fraction keeps its text but is rounded half to even for the link: 99.5
    // gives 100, and 100.5 gives 100.
    double value = NumberText::leadingNumber(releaseratetextbox->text());
    if (value < 60) {
        value = 60;
        releaseratetextbox->setText(QStringLiteral("60"));
    } else if (value > 300) {
        value = 300;
        releaseratetextbox->setText(QStringLiteral("300"));
    }
    const int rate = int(NumberText::roundHalfEven(value));
    m_engine->link()->setReleaseRate(rate);
    m_engine->link()->ReleaseRateTimer.setInterval(rate);
}

void VantorelServer::FreezeDisplayButton_Click()
{
    // Only the flag and the button's look change. The grid's rowsShown handler reads
    // m_displayFrozen to decide whether to scroll.
    m_displayFrozen = !m_displayFrozen;
    FreezeDisplayButton->setText(m_displayFrozen ? QStringLiteral("UnFreeze Display")
                                                 : QStringLiteral("Freeze Display"));
    FreezeDisplayButton->setStyleSheet(m_displayFrozen ? QStringLiteral("background-color: rgb(255, 0, 0);")
                                                       : QString());
}

void VantorelServer::ClearButton_Click()
{
    m_engine->clearDisplay();
}

void VantorelServer::sortByColumn(int column)
{
    // The first click moves 0 to 1, and the flip then makes it 2, so the first sort is descending.
    // After that, clicks alternate between ascending and descending.
    if (m_sortOrder == 0)
        m_sortOrder = 1;
    m_sortOrder = m_sortOrder == 1 ? 2 : 1;
    m_engine->monitor()->sortRows(column, m_sortOrder == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
    // After sorting, the last row is selected in column 1, because column 0 is hidden, and
    // scrolled into view.
    const int last = FlexGrid->model()->rowCount() - 1;
    FlexGrid->setCurrentIndex(FlexGrid->model()->index(last, 1));
    FlexGrid->scrollTo(FlexGrid->currentIndex());
}

void VantorelServer::flashArea(int area)
{
    // Area numbers outside 1 to 255 have no square and are ignored.
    if (area < 1 || area > 255)
        return;
    m_areaLabels[area]->setColours(LightBlue);
    // The flash is shown at once; the timer runs only while flashes are pending, and it settles
    // them later.
    if (!AreaDiagIconTimer.isActive())
        AreaDiagIconTimer.start();
}

void VantorelServer::AreaDiagIconTimer_Timer()
{
    AreaFlashList &flashes = m_engine->flashes();
    // The timer stops itself once the engine's flash list is empty, and flashArea starts it again.
    if (flashes.isEmpty()) {
        AreaDiagIconTimer.stop();
        return;
    }
    // At most one expired flash is taken per 50 ms tick. Its square gets the colour for its
    // current preset, and expiry is measured in seconds since midnight.
    if (const auto area = flashes.takeExpired(AreaFlashList::secondsSinceMidnight()))
        m_areaLabels[*area]->setColours(settledColour(m_engine->areas()->preset(*area)));
}

void VantorelServer::showLines()
{
    const LineSupervision *lines = m_engine->lines();
    const std::pair<QCheckBox *, bool> boxes[] = {{DTRLineCheckBox, lines->dtr()},
                                                  {RTSLineCheckBox, lines->rts()},
                                                  {CDCheck, lines->cd()},
                                                  {CTSCheck, lines->cts()},
                                                  {DSRCheck, lines->dsr()}};
    for (const auto &[box, on] : boxes) {
        // The blocker keeps each box quiet while it is set, so mirroring the supervisor's state
        // does not emit signals back into it.
        const QSignalBlocker block(box);
        box->setChecked(on);
    }
}

void VantorelServer::showClients()
{
    // The lists are rebuilt from scratch, so the names' scroll position is saved first and
    // restored afterwards. Through the scroll-bar link, restoring it also scrolls the address
    // list.
    const int top = WhoAreTheyNamesListbox->verticalScrollBar()->value();
    WhoAreTheyListbox->clear();
    WhoAreTheyNamesListbox->clear();
    for (const ClientList::Client &c : m_engine->clients()->clients()) {
        WhoAreTheyListbox->addItem(c.address);
        WhoAreTheyNamesListbox->addItem(c.name);
    }
    WhoAreTheyNamesListbox->verticalScrollBar()->setValue(top);
    NumberofUsersLabel->setText(m_engine->clients()->usersText());
}

void VantorelServer::showCommsForm()
{
    // A form that is already open is reused and raised. Each save of it reruns OpenComms.
    if (!m_commsForm) {
        m_commsForm = new CommsForm(m_engine, m_probe.get(), this);
        m_commsForm->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_commsForm, &CommsForm::saved, this, &VantorelServer::OpenComms);
    }
    m_commsForm->show();
    m_commsForm->raise();
}

void VantorelServer::showAbout()
{
    // A new About window is made on every call and is parented to the console.
    auto *about = new AboutForm(this);
    about->show();
    about->activateWindow();
}

void VantorelServer::showAreaDiagnostics()
{
    // There is only one diagnostics window at a time: it is created on first use, deletes itself
    // when closed, and is raised when it is already open.
    if (!m_areaDiagnostics) {
        m_areaDiagnostics = new AreaDiagnositcsForm(m_engine, this);
        m_areaDiagnostics->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_areaDiagnostics->show();
    m_areaDiagnostics->raise();
}

bool VantorelServer::eventFilter(QObject *watched, QEvent *event)
{
    // The double-click only toggles the frame; the event is still passed on to the base class.
    if (watched == SerialPortinUseLabel && event->type() == QEvent::MouseButtonDblClick)
        ComDiagsFrame->setVisible(!ComDiagsFrame->isVisible());
    return QMainWindow::eventFilter(watched, event);
}

void VantorelServer::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    followVisibility();
    // Minimised, the console lives only in the notification area.
    if (isMinimized() && cSysTray1)
        QTimer::singleShot(0, this, &QWidget::hide);
}

void VantorelServer::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    followVisibility();
}

void VantorelServer::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    followVisibility();
}

// It runs on every show, hide and state change, so the grid goes live again as soon as the window
// is restored.
void VantorelServer::followVisibility()
{
    // Nobody sees the grid of a hidden or minimised console: it is not kept up to date meanwhile.
    m_grid->setLive(isVisible() && !isMinimized());
}

void VantorelServer::restoreFromTray()
{
    // The minimised bit is cleared before showNormal, because a tray-hidden window is both hidden
    // and minimised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    showNormal();
    raise();
    activateWindow();
}

// The flag only skips the clients question in finishClose; the exit pulse still runs first.
void VantorelServer::closeFromProgram()
{
    m_closeFromProgram = true;
    close();
}

void VantorelServer::closeEvent(QCloseEvent *event)
{
    // This is the second pass, reached from finishClose: store the settings and let the window
    // close.
    if (m_closeAccepted) {
        Form_Unload();
        event->accept();
        return;
    }
    event->ignore();
    // While the pulse runs, further close requests are ignored, so repeated clicks start only one
    // pulse.
    if (m_exitPulseRunning)
        return;
    // The bus interface's watchdog hears the exit pulse before anyone is asked.
    m_exitPulseRunning = true;
    setWindowTitle(QStringLiteral("..please wait.."));
    m_engine->lines()->startExitPulse();
}

void VantorelServer::finishClose()
{
    m_exitPulseRunning = false;
    // The question is asked only for an operator's close with clients still logged on. Answering
    // No restores the title and keeps the window open, and the next close starts a new pulse.
    if (!m_closeFromProgram && !m_engine->clients()->isEmpty() &&
        !ServerMessageBox::ask(this, ClientsQuestion)) {
        setWindowTitle(Caption);
        return;
    }
    m_closeAccepted = true;
    close();
}

void VantorelServer::Form_Unload()
{
    if (cSysTray1)
        cSysTray1->hide();
    ServerSettings &s = m_engine->settings();
    // A minimised or hidden window has no position worth keeping.
    if (isVisible() && !isMinimized() && x() >= 0 && y() >= 0) {
        s.setValue(QStringLiteral("Position"), QStringLiteral("Left"), QString::number(x() * Twips));
        s.setValue(QStringLiteral("Position"), QStringLiteral("Top"), QString::number(y() * Twips));
    }
    // The stored rate is the leading integer of the box's current text, as it stands.
    s.setValue(QStringLiteral("ReleaseRate"), QStringLiteral("Time"),
               QString::number(NumberText::leadingInt(releaseratetextbox->text())));
    // The settings are written to disk before unloaded is emitted, so anything reacting to that
    // signal finds them saved.
    s.sync();
    emit unloaded();
}
