/*
 * Runs the monitor window. Each line given to MonitorAdditem is normalised, appended to the model
 * and passed to the log writer. Repainting is batched on a single-shot timer, so a burst of lines
 * costs one layout. refreshView() lays out the held rows, scrolls to the newest unless frozen, and
 * shows the inbox count. Closing only hides the window; unload() is what lets it really close.
 */
#include "monitorlistviewform.h"

#include "clock.h"
#include "datetext.h"
#include "monitorcelldelegate.h"
#include "monitorgridview.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

const QString MonitorListViewForm::Caption = QStringLiteral("System Message Monitor");

namespace {
// Column widths of the grid in twips; 15 twips to a pixel.
constexpr int ColumnTwips[MonitorModel::ColumnCount] = {0,    700, 1000, 2200, 2000, 1500,
                                                        4300, 800, 800,  800,  1200};
} // namespace

MonitorListViewForm::MonitorListViewForm(QWidget *parent)
    : QWidget(parent, Qt::Window), m_model(new MonitorModel(this)), FlexGrid(new MonitorGridView(this)),
      freezecheck(new QCheckBox(QStringLiteral("freeze window"), this)),
      ShowAllMacroActivityCheck(new QCheckBox(QStringLiteral("Show all Macro Activity"), this)),
      clearbutton(new QPushButton(QStringLiteral("clear"), this)),
      exitbutton(new QPushButton(QStringLiteral("Exit"), this)),
      bufferlabel(new QLabel(QStringLiteral("0"), this)),
      MessagesLabel(new QLabel(QStringLiteral("Messages awaiting Transmission:"), this)),
      NumberofMsgsLabel(new QLabel(QStringLiteral("0"), this))
{
    setObjectName(QStringLiteral("MonitorListViewForm"));
    setWindowTitle(Caption);

    FlexGrid->setObjectName(QStringLiteral("FlexGrid"));
    FlexGrid->setModel(m_model);
    FlexGrid->setItemDelegate(new MonitorCellDelegate(FlexGrid));
    FlexGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel); // see MonitorGridView
    FlexGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FlexGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FlexGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FlexGrid->setWordWrap(false);
    FlexGrid->setShowGrid(false); // the cells paint the grid lines: see MonitorCellDelegate
    FlexGrid->verticalHeader()->hide();
    // Uniform rows keep appends cheap when the grid holds thousands of lines.
    FlexGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the form's font height plus 4 pixels, and MonitorGridView rounds scrolling to
    // this step.
    FlexGrid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    FlexGrid->horizontalHeader()->setHighlightSections(false);
    FlexGrid->horizontalHeader()->setSectionsClickable(true);
    // The design widths, widened where this font needs more room for the header or the date.
    const QFontMetrics metrics = FlexGrid->fontMetrics();
    // Column 0 is skipped and keeps the view's default width. Each width is the larger of the
    // design width in pixels and the header text plus 20. For example, 2200 twips gives 146 px by
    // integer division.
    for (int c = 1; c < MonitorModel::ColumnCount; ++c) {
        const QString header = m_model->headerData(c, Qt::Horizontal).toString();
        int width = qMax(ColumnTwips[c] / 15, metrics.horizontalAdvance(header) + 20);
        // The sample date, type and packet texts set the least width these columns need to show a
        // full value.
        if (c == MonitorModel::DateTimeColumn)
            width = qMax(width, metrics.horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 12);
        if (c == MonitorModel::TypeColumn)
            width = qMax(width, metrics.horizontalAdvance(QStringLiteral("Direct Control")) + 12);
        if (c == MonitorModel::RS232Column)
            width = qMax(width, metrics.horizontalAdvance(QStringLiteral("1C 00 00 00 00 00 FF 00")) + 12);
        FlexGrid->setColumnWidth(c, width);
    }
    FlexGrid->setColumnHidden(MonitorModel::HiddenColumn, true);
    connect(FlexGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &MonitorListViewForm::headerClicked);

    freezecheck->setObjectName(QStringLiteral("freezecheck"));
    ShowAllMacroActivityCheck->setObjectName(QStringLiteral("ShowAllMacroActivityCheck"));
    clearbutton->setObjectName(QStringLiteral("clearbutton"));
    exitbutton->setObjectName(QStringLiteral("exitbutton"));
    bufferlabel->setObjectName(QStringLiteral("bufferlabel"));
    NumberofMsgsLabel->setObjectName(QStringLiteral("NumberofMsgsLabel"));
    MessagesLabel->setObjectName(QStringLiteral("MessagesLabel"));
    bufferlabel->setToolTip(QStringLiteral("Packets waiting to be decoded"));
    bufferlabel->setMinimumWidth(40);

    auto *controls = new QHBoxLayout;
    controls->addWidget(freezecheck);
    controls->addWidget(ShowAllMacroActivityCheck);
    controls->addSpacing(16);
    controls->addWidget(MessagesLabel);
    controls->addWidget(NumberofMsgsLabel);
    controls->addStretch(1);
    controls->addWidget(bufferlabel);
    controls->addWidget(clearbutton);
    controls->addWidget(exitbutton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FlexGrid, 1);
    layout->addSpacing(8); // the controls sit 120 twips below the grid
    layout->addLayout(controls);

    connect(clearbutton, &QPushButton::clicked, this, &MonitorListViewForm::clearbutton_Click);
    connect(exitbutton, &QPushButton::clicked, this, &QWidget::hide);
    connect(freezecheck, &QCheckBox::clicked, FlexGrid, [this] { FlexGrid->setFocus(); });
    connect(&m_writer, &MonitorLogWriter::failed, this,
            [this](const QString &message) { addEvent(QStringLiteral("ERROR ***"), message); });
    connect(&m_writer, &MonitorLogWriter::busy, this,
            [this](const QString &message) { addEvent(QStringLiteral("Warning **"), message); });
    connect(&m_writer, &MonitorLogWriter::restored, this,
            [this](const QString &message) { addEvent(QStringLiteral("System"), message); });

    // Single-shot: MonitorAdditem starts it once per batch, and refreshView() ends the batch.
    m_refresh.setSingleShot(true);
    connect(&m_refresh, &QTimer::timeout, this, &MonitorListViewForm::refreshView);

    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &MonitorListViewForm::Timer1_Timer);
    Timer1.start();

    int gridWidth = 0;
    for (int c = 1; c < MonitorModel::ColumnCount; ++c)
        gridWidth += FlexGrid->columnWidth(c);
    // The width is the sum of the columns from 1 on, plus 48 pixels of margin.
    resize(gridWidth + 48, 520);
    move(1, 1); // 10 twips from the left and top of the screen
}

MonitorListViewForm::~MonitorListViewForm() = default;

void MonitorListViewForm::MonitorAdditem(const QString &Origin, const QString &Hexstring,
                                         const QString &Macro, const QString &TimeDateStamp,
                                         const QString &Comments, const QString &Area, const QString &Preset,
                                         const QString &Channel, const QString &ChannelLevel)
{
    MonitorLine line{Origin, Hexstring, Macro,   TimeDateStamp, Comments,
                     Area,   Preset,    Channel, ChannelLevel,  {}};
    // Normalising first gives the model and the log the same blanked fields and parsed moment.
    line.normalise();
    m_lastRow = m_model->append(line);
    m_writer.write(line);

    // While a refresh is pending, a new line only joins the batch.
    if (m_refresh.isActive())
        return;
    // The lines of this turn of the event loop, and of the rest of the period, are shown together.
    const qint64 since = m_sinceRefresh.isValid() ? m_sinceRefresh.elapsed() : refreshMs();
    FlexGrid->holdLayouts();
    m_refresh.start(int(qMax<qint64>(0, refreshMs() - since)));
}

void MonitorListViewForm::refreshView()
{
    // The timer is stopped here too, because clear and show call this directly; a pending tick
    // would otherwise refresh again.
    m_refresh.stop();
    m_sinceRefresh.start();
    // m_lastRow is -1 after a clear or before any line, and no row is then made current.
    const bool newest = m_lastRow >= 0 && m_lastRow < m_model->rowCount();
    // A hidden grid is brought up to date when it is shown.
    const bool shown = isVisible() && newest;
    FlexGrid->layOutAppended(m_lastRow, shown && !freezecheck->isChecked());
    if (shown) {
        // The new line becomes current; it is not highlighted, so that its colours stay visible,
        // and making it current does not scroll (freeze decided that above).
        FlexGrid->setAutoScroll(false);
        FlexGrid->selectionModel()->setCurrentIndex(m_model->index(m_lastRow, MonitorModel::NumberColumn),
                                                    QItemSelectionModel::NoUpdate);
        FlexGrid->setAutoScroll(true);
    }
    // The inbox count comes from an injected counter and is skipped while none is set.
    if (m_inboxCounter)
        bufferlabel->setText(QString::number(m_inboxCounter()));
}

int MonitorListViewForm::refreshMs() const
{
    // Nobody reads a log faster than four screens a second; the screen's own rate is the ceiling.
    const QScreen *shown = screen();
    // A screen reporting under 1 Hz falls back to 16 ms. At 60 Hz a frame is 1000/60 rounded to 17
    // ms, and at 144 Hz it is 7 ms; MinRefreshMs then sets the floor.
    const qreal hz = shown ? shown->refreshRate() : 60;
    const int frame = hz >= 1 ? qMax(1, qRound(1000 / hz)) : 16;
    return qMax(frame, MinRefreshMs);
}
void MonitorListViewForm::addEvent(const QString &origin, const QString &comment)
{
    MonitorAdditem(origin, {}, {}, DateText::dateTime(Clock::now()), comment, {}, {}, {}, {});
}

void MonitorListViewForm::setLoggingEnabled(bool on)
{
    m_writer.setEnabled(on);
}

bool MonitorListViewForm::loggingEnabled() const
{
    return m_writer.isEnabled();
}

void MonitorListViewForm::setLastLineBackground(const QColor &colour)
{
    // This applies to m_lastRow, which after a header sort is the bottom row rather than the
    // newest line.
    m_model->setRowBackground(m_lastRow, colour);
}

void MonitorListViewForm::unload()
{
    // This is set before close() so that closeEvent() accepts instead of hiding. The writer is
    // disabled first, which ends file logging.
    m_unloading = true;
    Timer1.stop();
    m_writer.setEnabled(false);
    close();
}

void MonitorListViewForm::clearbutton_Click()
{
    m_model->clear();
    m_lastRow = -1;
    // The view is refreshed at once instead of waiting for the timer, and there is no newest row
    // to scroll to.
    refreshView();
}

void MonitorListViewForm::Timer1_Timer()
{
    setWindowTitle(Caption + QStringLiteral("  ") + Clock::now().toString(QStringLiteral("HH:mm:ss")));
}

void MonitorListViewForm::closeEvent(QCloseEvent *event)
{
    if (m_unloading) {
        event->accept();
        return;
    }
    // Any close other than unload(), such as the title bar's button, is turned into a hide.
    event->ignore();
    hide();
}

void MonitorListViewForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Rows appended while the window was hidden were only marked for a full layout; showing it
    // lays them out.
    refreshView();
}

void MonitorListViewForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize can push the newest row out of view, so it is brought back; the freeze box is not
    // consulted here.
    scrollToNewest();
}

void MonitorListViewForm::headerClicked(int column)
{
    // The order alternates with each click across all columns, whichever column is clicked: the
    // first click sorts ascending, the next descending.
    m_model->sort(column, m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_sortDescending = !m_sortDescending;
    m_lastRow = m_model->rowCount() - 1;
    if (m_lastRow >= 0)
        FlexGrid->selectionModel()->setCurrentIndex(m_model->index(m_lastRow, MonitorModel::NumberColumn),
                                                    QItemSelectionModel::NoUpdate);
}

void MonitorListViewForm::scrollToNewest()
{
    // There is nothing to scroll to when the form has no line or the row is gone.
    if (m_lastRow < 0 || m_lastRow >= m_model->rowCount())
        return;
    FlexGrid->scrollTo(m_model->index(m_lastRow, MonitorModel::NumberColumn),
                       QAbstractItemView::EnsureVisible);
}
