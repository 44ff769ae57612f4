/*
 * The plan view window: it shows one drawing in a graphics scene, places its indicators over it
 * and recolours them from the presets the bus reports. Opening a view loads the drawing,
 * converting a metafile in the background when no converted copy exists. applyView then sets the
 * picture rectangle from the stored fractions, and GetIndicators rebuilds the items from
 * IndicatorStore. Indicator positions are kept as fractions of the picture, so place recomputes
 * their scene positions after every zoom or resize. Edits go through IndicatorStore, and
 * m_drawingId, m_stored and m_indicators are reset together whenever the drawing changes.
 */
#include "planviewform.h"

#include "configdatabase.h"
#include "drawingitem.h"
#include "indicatoritem.h"
#include "indicatorsetupform.h"
#include "indicatorstatus.h"
#include "indicatorstore.h"
#include "messagebox.h"
#include "plancolour.h"
#include "plandrawings.h"
#include "planviewport.h"
#include "planwindowplace.h"
#include "viewtreestore.h"
#include "wmfconverter.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr double TwipsPerPixel = 15.0;
const QString NotFound =
    QStringLiteral("The file \"%1\" could not be found. Perhaps it has been renamed or moved?");
// The limit is filled in once, when the program starts, from MaxIndex.
const QString FullDrawing =
    QStringLiteral("A drawing holds at most %1 indicators").arg(IndicatorStore::MaxIndex);

// "Fade the Drawing": a pale blue sheet that is ORed onto the drawing, so dark lines turn pale
// and white stays white; the indicators above it keep their colours.
class FadeOverlay : public QGraphicsItem
{
public:
    // Wider than any viewport: it always covers the whole of it.
    QRectF boundingRect() const override { return QRectF(-50000, -50000, 100000, 100000); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        // The view does not save the painter for each item: the indicators drawn next must not
        // be ORed too.
        painter->save();
        painter->setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        painter->fillRect(boundingRect(), QColor(192, 192, 255));
        painter->restore();
    }
};

} // namespace

// The window deletes itself on close; CADImage and DimCadShape belong to the scene once they are
// added to it.
PlanViewForm::PlanViewForm(PlanViewServices services, QWidget *parent)
    : QMainWindow(parent), m_services(std::move(services)), m_viewport(new PlanViewport),
      ContainingFrame(new QGroupBox(QStringLiteral("CAD Image"))),
      LoadingLabel(new QLabel(QStringLiteral("Loading..."))), CADImage(new DrawingItem),
      DimCadShape(new FadeOverlay), m_converter(new WmfConverter(this))
{
    setObjectName(QStringLiteral("PlanViewForm"));
    setWindowTitle(Caption);
    setAttribute(Qt::WA_DeleteOnClose);
    // 7350 x 6795 twips at the least.
    setMinimumSize(490, 453);
    resize(760, 560);

    ContainingFrame->setObjectName(QStringLiteral("ContainingFrame"));
    auto *frameLayout = new QVBoxLayout(ContainingFrame);
    frameLayout->addWidget(m_viewport);
    LoadingLabel->setObjectName(QStringLiteral("LoadingLabel"));
    // The label is a child of the viewport, not part of the layout, so showing it does not shift
    // the drawing.
    LoadingLabel->setParent(m_viewport);
    LoadingLabel->move(8, 8);
    LoadingLabel->hide();
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(ContainingFrame);
    setCentralWidget(central);

    QGraphicsScene *scene = m_viewport->scene();
    scene->addItem(CADImage);
    DimCadShape->setZValue(0);
    // Hidden until Fade the Drawing is ticked.
    DimCadShape->hide();
    scene->addItem(DimCadShape);

    buildMenus();
    // Dragging is refused while the locked service reports true; without a locked service it is
    // always allowed.
    m_viewport->setDragAllowed([this] { return !m_services.locked || !m_services.locked(); });
    m_viewport->installEventFilter(this);
    // A resize shows the open view in the new viewport, its indicators with it.
    connect(m_viewport, &PlanViewport::resized, this, [this] {
        reapplyView();
        layoutIndicators();
    });
    connect(m_viewport, &PlanViewport::bandFinished, this, &PlanViewForm::zoomToBand);
    connect(m_viewport, &PlanViewport::drawingRightClicked, this,
            [this](const QPointF &point, const QPoint &global) {
                // The click point is kept so that Paste can place the copy there.
                m_rightClick = point;
                m_drawingMenu->popup(global);
            });
    connect(m_viewport, &PlanViewport::indicatorPressed, this, &PlanViewForm::pressIndicator);
    connect(m_viewport, &PlanViewport::indicatorDoubleClicked, this, [this](int index) {
        // A double click selects the indicator and opens its preset window, as the menu's Presets
        // does.
        SelectedIndicatorIndex = index;
        PresetsIcon_Click();
    });
    connect(m_viewport, &PlanViewport::indicatorDropped, this, [this](int index, const QPointF &point) {
        IndicatorItem *item = m_indicators.value(index);
        if (!item)
            return;
        // Only a drop on the drawing stores; elsewhere the indicator goes back to its place.
        if (pictureRect().contains(point)) {
            item->setPos(point);
            SaveIndicatorPosition(index);
        } else {
            place(item);
        }
    });

    connect(m_converter, &WmfConverter::finished, this, &PlanViewForm::converted);
    connect(m_viewport, &PlanViewport::indicatorDragCancelled, this, [this](int index) {
        // A cancelled drag puts the item back at its stored fractions.
        if (IndicatorItem *item = m_indicators.value(index))
            place(item);
    });

    // With a 250 ms interval and a stop after two ticks, a new indicator blinks off and on once
    // within half a second.
    FlashnewIconTimer.setInterval(250);
    connect(&FlashnewIconTimer, &QTimer::timeout, this, &PlanViewForm::FlashnewIconTimer_Timer);
    // Add New Indicator starts disabled until a drawing is open.
    refreshEditing();
}

PlanViewForm::~PlanViewForm() = default;

void PlanViewForm::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    QAction *exit = file->addAction(QStringLiteral("Exit"), this, &QWidget::close);
    exit->setObjectName(QStringLiteral("ExitMenuItem"));

    QMenu *edit = menuBar()->addMenu(QStringLiteral("Edit"));
    AddNewIndicatorMenuItem =
        edit->addAction(QStringLiteral("Add New Indicator"), this, &PlanViewForm::AddNewIndicator);
    AddNewIndicatorMenuItem->setObjectName(QStringLiteral("AddNewIndicatorMenuItem"));
    connect(edit, &QMenu::aboutToShow, this, &PlanViewForm::refreshEditing);

    QMenu *view = menuBar()->addMenu(QStringLiteral("View"));
    ZoomtoExtentsMenuItem =
        view->addAction(QStringLiteral("Zoom to Extents"), this, &PlanViewForm::ZoomtoExtentsMenuItem_Click);
    ZoomtoExtentsMenuItem->setObjectName(QStringLiteral("ZoomtoExtentsMenuItem"));
    QMenu *sizes = view->addMenu(QStringLiteral("Indicator Size"));
    sizes->menuAction()->setObjectName(QStringLiteral("IndicatorSizesMenuItem"));
    const QStringList captions = {QStringLiteral("Large"), QStringLiteral("Medium"), QStringLiteral("Small"),
                                  QStringLiteral("Smaller"), QStringLiteral("Very Small")};
    // Five sizes; index i picks the entry of SizeTwips and is the value saved with a view.
    for (int i = 0; i < 5; ++i) {
        QAction *a = sizes->addAction(captions.at(i), this, [this, i] { IndicatorSizeMenuItem_Click(i); });
        a->setCheckable(true);
        a->setObjectName(QStringLiteral("IndicatorSizeMenuItem%1").arg(i));
        IndicatorSizeMenuItem[std::size_t(i)] = a;
    }
    FadedDrawingMenuItem = view->addAction(QStringLiteral("Fade the Drawing"));
    FadedDrawingMenuItem->setObjectName(QStringLiteral("FadedDrawingMenuItem"));
    FadedDrawingMenuItem->setCheckable(true);
    // toggled reaches setFaded, which also keeps the tick in step when setFaded is called
    // directly.
    connect(FadedDrawingMenuItem, &QAction::toggled, this, &PlanViewForm::setFaded);

    m_indicatorMenu = new QMenu(this);
    m_indicatorMenu->setObjectName(QStringLiteral("RightMouseonIndicator"));
    m_indicatorMenu->addAction(QStringLiteral("Presets"), this, &PlanViewForm::PresetsIcon_Click)
        ->setObjectName(QStringLiteral("PresetsIcon"));
    m_indicatorMenu
        ->addAction(QStringLiteral("Jump to LightLevels"), this, &PlanViewForm::LightLevelsIcon_Click)
        ->setObjectName(QStringLiteral("LightLevelsIcon"));
    m_indicatorMenu->addSeparator();
    m_indicatorMenu->addAction(QStringLiteral("Copy"), this, &PlanViewForm::CopyIcon_Click)
        ->setObjectName(QStringLiteral("CopyIcon"));
    m_indicatorMenu->addAction(QStringLiteral("Delete"), this, &PlanViewForm::DeleteIcon_Click)
        ->setObjectName(QStringLiteral("DeleteIcon"));
    m_indicatorMenu->addAction(QStringLiteral("Setup"), this, &PlanViewForm::SetupIcon_Click)
        ->setObjectName(QStringLiteral("SetupIcon"));

    m_drawingMenu = new QMenu(this);
    m_drawingMenu->setObjectName(QStringLiteral("RightmouseonCAD"));
    PasteIcon = m_drawingMenu->addAction(QStringLiteral("Paste"), this, &PlanViewForm::PasteIcon_Click);
    PasteIcon->setObjectName(QStringLiteral("PasteIcon"));
    // Paste stays disabled until Copy has taken an indicator.
    PasteIcon->setEnabled(false);
}

QAction *PlanViewForm::menuAction(const QString &objectName) const
{
    // Actions are found by the object names buildMenus gives them.
    return findChild<QAction *>(objectName);
}

QString PlanViewForm::frameCaption() const
{
    return ContainingFrame->title();
}

QRectF PlanViewForm::pictureRect() const
{
    // The picture rectangle in scene coordinates is the drawing item's rectangle.
    return CADImage->rect();
}

void PlanViewForm::setPictureRect(const QRectF &rect)
{
    // Every change of the picture moves the indicators with it.
    CADImage->setRect(rect);
    layoutIndicators();
}

QSizeF PlanViewForm::viewportSize() const
{
    return m_viewport->viewport()->size();
}

QList<int> PlanViewForm::indicatorIndexes() const
{
    QList<int> out = m_indicators.keys();
    // Sorted so the indices come out ascending.
    std::sort(out.begin(), out.end());
    return out;
}

void PlanViewForm::refreshEditing()
{
    // Without a locked service the window counts as unlocked.
    const bool locked = m_services.locked && m_services.locked();
    AddNewIndicatorMenuItem->setEnabled(!locked && !m_drawing.isEmpty());
}

void PlanViewForm::reportFailure(const QString &text)
{
    // The failure goes to the monitor first, when one is set, then to the user.
    if (m_services.monitor)
        m_services.monitor(QStringLiteral("ERROR ***"), text);
    MessageBox::information(text, this);
}

// ---- indicators and their status ----

IndicatorItem *PlanViewForm::createIndicator(int index)
{
    auto *item = new IndicatorItem(index);
    m_viewport->scene()->addItem(item);
    // The index map is the form's only lookup from index to item.
    m_indicators.insert(index, item);
    return item;
}

void PlanViewForm::place(IndicatorItem *item)
{
    // Example: fractions 0.25 and 0.5 on a picture at (100, 50) sized 800 x 400 place the item at
    // (300, 250).
    const QRectF picture = pictureRect();
    item->setPos(picture.left() + item->fractionLeft() * picture.width(),
                 picture.top() + item->fractionTop() * picture.height());
}

void PlanViewForm::layoutIndicators()
{
    for (IndicatorItem *item : std::as_const(m_indicators))
        place(item);
}

void PlanViewForm::clearIndicators()
{
    // forgetPress runs before the items are deleted, as it does in DeleteIcon_Click.
    m_viewport->forgetPress();
    qDeleteAll(m_indicators);
    m_indicators.clear();
    m_stored.clear();
    AreastoCheckListbox.clear();
    // Resetting the key and selection indices keeps arrow keys and menu actions from reaching an
    // index of the old drawing.
    m_keyIndex = 0;
    SelectedIndicatorIndex = 0;
}

void PlanViewForm::GetIndicators()
{
    IndicatorStore store(ConfigDatabase::db());
    // The key is looked up without creating a row; a drawing never stored stays at 0 and shows no
    // indicators.
    if (!m_drawing.isEmpty() && m_drawingId == 0)
        m_drawingId = store.drawingId(m_drawing);
    AreastoCheckListbox.clear();
    if (m_drawingId != 0) {
        // Before any size is chosen m_sizeIndex is negative, and the first size is used.
        const double size = m_sizeIndex >= 0 ? SizeTwips[std::size_t(m_sizeIndex)] / TwipsPerPixel
                                             : SizeTwips[0] / TwipsPerPixel;
        for (const IndicatorStore::Indicator &row : store.indicators(m_drawingId)) {
            IndicatorItem *item = m_indicators.value(row.index);
            // Existing items are reused, so a refresh keeps their look; only an index without an
            // item gets a fresh one with the first border.
            if (!item) {
                item = createIndicator(row.index);
                item->setMarkerSize(size, NewBorder[0]);
            }
            item->setFractions(row.left, row.top);
            item->setToolTip(QStringLiteral("Indicator ") + QString::number(row.index));
            place(item);
            // m_stored holds the indices that have rows; IndicatorSizeMenuItem_Click resizes only
            // these.
            m_stored.insert(row.index);
        }
        AreastoCheckListbox = store.areas(m_drawingId);
    }
    // Each area on the drawing then gets its current preset applied, or the preset is asked for.
    CheckAreaPresetArray();
}

void PlanViewForm::CheckAreaPresetArray()
{
    for (int area : std::as_const(AreastoCheckListbox)) {
        // A preset of 0 is not applied; askCurrentPreset is called for the area instead.
        const int preset = m_services.areaPreset ? m_services.areaPreset(area) : 0;
        if (preset != 0)
            IndicatorChange(area, preset);
        else if (m_services.askCurrentPreset)
            m_services.askCurrentPreset(area);
    }
}

QPixmap PlanViewForm::iconPixmap(const QString &path)
{
    // Each icon path is read once; a failed read is kept too, as a null pixmap, and not retried.
    auto it = m_icons.constFind(path);
    if (it != m_icons.constEnd())
        return *it;
    QPixmap pixmap(path);
    m_icons.insert(path, pixmap);
    return pixmap;
}

void PlanViewForm::IndicatorChange(int area, int preset)
{
    // Before the drawing has a key, or for a preset below 1, no indicator changes.
    if (m_drawingId == 0 || preset < 1)
        return;
    IndicatorStatus status(ConfigDatabase::db());
    // Indicators of areas without a colour row are absent from the result and keep their look.
    const QHash<int, IndicatorStatus::Look> looks = status.IndicatorChange(m_drawingId, area, preset);
    for (auto it = looks.constBegin(); it != looks.constEnd(); ++it) {
        // An indicator being placed while the report arrives gets its look at the next refresh.
        IndicatorItem *item = m_indicators.value(it.key());
        if (!item)
            continue;
        const IndicatorStatus::Look &look = it.value();
        // A mapped look gives a circle in the preset's colour, otherwise a square in the area's
        // default colour.
        item->setMarker(look.mapped ? IndicatorItem::Form::Circle : IndicatorItem::Form::Square,
                        PlanColour::toColor(look.colour));
        // An icon that cannot be read shows the marker in its place.
        item->setIcon(look.mapped && !look.icon.isEmpty() ? iconPixmap(look.icon) : QPixmap());
        item->setToolTip(look.toolTip);
    }
}

// ---- views and drawings ----

bool PlanViewForm::showDrawing(const QString &drawing, bool reload, QString *error)
{
    const QString path = PlanDrawings::absolutePath(drawing);
    // The drawing already showing is kept unless reload is set.
    if (!reload && drawing == m_drawing && CADImage->hasPicture())
        return true;
    // The new drawing is read aside and then takes the old one's place in one step: the scene
    // never holds two drawings, nor a drawing half loaded.
    auto *item = new DrawingItem;
    if (!item->load(path, error)) {
        delete item;
        return false;
    }
    // The new item takes over the current rectangle, so the zoom stays until a view or Zoom to
    // Extents sets another.
    item->setRect(CADImage->rect());
    delete CADImage;
    CADImage = item;
    m_viewport->scene()->addItem(CADImage);
    // The old drawing's items are dropped; GetIndicators builds the new ones.
    clearIndicators();
    m_drawing = drawing;
    IndicatorStore store(ConfigDatabase::db());
    // Looked up without create, so opening a drawing writes nothing; the key stays 0 until the
    // first indicator is saved.
    m_drawingId = store.drawingId(drawing);
    // A copied indicator belongs to the drawing it was copied on.
    m_copied.reset();
    refreshEditing();
    return true;
}

void PlanViewForm::startLoading(const QString &drawing)
{
    // The title is kept so a failed or dropped load can put it back.
    m_titleBeforeLoading = ContainingFrame->title();
    ContainingFrame->setTitle(QStringLiteral("Loading: ") + drawing);
    LoadingLabel->show();
}

void PlanViewForm::endLoading(bool restoreTitle)
{
    LoadingLabel->hide();
    // After a successful load the caller sets the view's label, so the old title is not restored.
    if (restoreTitle)
        ContainingFrame->setTitle(m_titleBeforeLoading);
}

void PlanViewForm::dropPending()
{
    if (!m_pending)
        return;
    m_pending.reset();
    // A result that still arrives is ignored by converted, since m_pending is empty.
    m_converter->cancel();
    endLoading(true);
}

bool PlanViewForm::openView(qint64 viewId, const QString &label)
{
    // The newest request wins: a drawing still converting for an earlier one is dropped.
    dropPending();
    ViewTreeStore views(ConfigDatabase::db());
    const std::optional<ViewTreeStore::View> view = views.view(viewId);
    // A drawing is loaded only for a framed view whose drawing differs from the one shown, or when
    // nothing is shown; otherwise only the framing and indicators change.
    if (view && view->framing.isFramed() && (view->drawing != m_drawing || !CADImage->hasPicture())) {
        const QString path = PlanDrawings::absolutePath(view->drawing);
        // A metafile without a cached conversion is converted first; the method returns at once
        // and converted finishes the opening.
        if (!view->drawing.isEmpty() && WmfConverter::isMetafile(path) &&
            WmfConverter::cachedSvg(path).isEmpty()) {
            // Converted in the background; the view opens when the drawing is ready.
            startLoading(view->drawing);
            m_pending = Pending{false, viewId, label, path};
            m_converter->start(path);
            return true;
        }
        startLoading(view->drawing);
        QString why;
        // An empty drawing name counts as a failed load.
        const bool loaded = !view->drawing.isEmpty() && showDrawing(view->drawing, false, &why);
        endLoading(!loaded);
        if (!loaded) {
            drawingFailed(view->drawing, why);
            return false;
        }
    }
    // applyView runs for an unframed or missing view too; it then leaves the picture as it is.
    applyView(viewId, label);
    return true;
}

void PlanViewForm::applyView(qint64 viewId, const QString &label)
{
    const std::optional<ViewTreeStore::View> view = ViewTreeStore(ConfigDatabase::db()).view(viewId);
    int size = 0;
    if (view && view->framing.isFramed()) {
        CADImage->setRect(PictureGeometry::apply(view->framing, viewportSize()));
        // An icon size outside 0..4 falls back to 0.
        size = view->iconsize >= 0 && view->iconsize <= 4 ? view->iconsize : 0;
    }
    // A missing view keeps the current view id, so a later resize reapplies the last view that was
    // found.
    m_viewId = view ? viewId : m_viewId;
    GetIndicators();
    // The size is set after GetIndicators so that items it has just made get it too.
    IndicatorSizeMenuItem_Click(size);
    ContainingFrame->setTitle(label);
}

void PlanViewForm::drawingFailed(const QString &drawing, const QString &why)
{
    // The monitor is given the reason as well; the user sees only the message.
    const QString text = NotFound.arg(drawing);
    if (m_services.monitor)
        m_services.monitor(QStringLiteral("ERROR ***"),
                           text +
                               (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')));
    MessageBox::show(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok, this);
}

void PlanViewForm::converted(const QString &wmfPath, const QString &svg, const QString &error)
{
    // A result for a dropped or newer request is recognised by its source path and ignored.
    if (!m_pending || m_pending->source != wmfPath)
        return;
    // m_pending is cleared before the work below; the copy keeps what that work needs.
    const Pending pending = *m_pending;
    m_pending.reset();
    // A picture request goes on to place the converted file; an empty svg reports the converter's
    // error.
    if (pending.picture) {
        endLoading(true);
        if (svg.isEmpty())
            drawingFailed(PlanDrawings::fileName(pending.source), error);
        else
            placeDifferentPicture(pending.viewId, pending.source);
        return;
    }
    const std::optional<ViewTreeStore::View> view = ViewTreeStore(ConfigDatabase::db()).view(pending.viewId);
    QString why = error;
    // The view is read afresh by its id; an empty svg fails with the converter's error as the
    // reason.
    const bool loaded = !svg.isEmpty() && view && showDrawing(view->drawing, false, &why);
    endLoading(!loaded);
    if (!loaded) {
        // Without the view, the message names the metafile by its file name.
        drawingFailed(view ? view->drawing : PlanDrawings::fileName(wmfPath), why);
        return;
    }
    applyView(pending.viewId, pending.label);
}

void PlanViewForm::reapplyView()
{
    // Before any view is open, a resize keeps the picture rectangle in pixels.
    if (m_viewId == 0)
        return;
    const std::optional<ViewTreeStore::View> view = ViewTreeStore(ConfigDatabase::db()).view(m_viewId);
    if (view && view->framing.isFramed())
        CADImage->setRect(PictureGeometry::apply(view->framing, viewportSize()));
}

bool PlanViewForm::saveView(qint64 viewId)
{
    ViewTreeStore views(ConfigDatabase::db());
    // Saved as fractions of the current viewport, with the current indicator size.
    if (!views.saveView(viewId, PictureGeometry::store(pictureRect(), viewportSize()), m_sizeIndex)) {
        reportFailure(views.lastError());
        return false;
    }
    // Saving another view while one is open does not switch to it; with none open, the saved view
    // becomes the open one.
    if (viewId == m_viewId || m_viewId == 0)
        m_viewId = viewId;
    return true;
}

bool PlanViewForm::loadDifferentPicture(qint64 viewId)
{
    const QString filter = QStringLiteral("WMF Files (*.wmf *.WMF);;All Files (*)");
    // A chooseFile service replaces the file dialog when it is set.
    const QString source =
        m_services.chooseFile
            ? m_services.chooseFile(this, QStringLiteral("Load Different Picture"), filter)
            : QFileDialog::getOpenFileName(this, QStringLiteral("Load Different Picture"), QString(), filter);
    // A cancelled choice changes nothing.
    if (source.isEmpty())
        return false;
    dropPending();
    if (WmfConverter::isMetafile(source) && WmfConverter::cachedSvg(source).isEmpty()) {
        // The picture must show before anything is replaced: converted first, in the background.
        startLoading(PlanDrawings::fileName(source));
        // The picture flag makes converted go on to placeDifferentPicture.
        m_pending = Pending{true, viewId, QString(), source};
        m_converter->start(source);
        return true;
    }
    return placeDifferentPicture(viewId, source);
}

bool PlanViewForm::placeDifferentPicture(qint64 viewId, const QString &source)
{
    const QString name = PlanDrawings::fileName(source);
    // The picture must show before anything is replaced.
    QString why;
    // A throwaway item checks that the source loads before anything is copied.
    if (!DrawingItem().load(source, &why)) {
        drawingFailed(name, why);
        return false;
    }
    // The question is asked only when a same-named file with other contents is already in the
    // folder; No is the default.
    if (PlanDrawings::wouldReplaceOther(source) &&
        MessageBox::show(
            QMessageBox::Question,
            QStringLiteral("The drawings folder already holds a different drawing named \"%1\"; every "
                           "view that shows it will show the new one. Replace it?")
                .arg(name),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No, this) != QMessageBox::Yes)
        return false;
    QString relative;
    if (!PlanDrawings::copyIn(source, &relative, &why)) {
        drawingFailed(name, why);
        return false;
    }
    // The same name may be shown now with other contents: load it afresh. The copy has the
    // contents converted above, so a metafile needs no second conversion.
    if (!showDrawing(relative, true, &why)) {
        reportFailure(NotFound.arg(name));
        return false;
    }
    // A newly placed picture starts fitted, and that fitted rectangle is what setPicture saves for
    // the view.
    ZoomtoExtentsMenuItem_Click();
    ViewTreeStore views(ConfigDatabase::db());
    if (!views.setPicture(viewId, relative, PictureGeometry::store(pictureRect(), viewportSize()))) {
        reportFailure(views.lastError());
        return false;
    }
    // The view whose picture was replaced becomes the open one.
    m_viewId = viewId;
    return true;
}

void PlanViewForm::ZoomtoExtentsMenuItem_Click()
{
    CADImage->setRect(PictureGeometry::zoomToExtents(CADImage->naturalSize(), viewportSize()));
    // GetIndicators repositions the indicators for the new rectangle and applies the presets
    // again.
    GetIndicators();
}

void PlanViewForm::zoomToBand(const QRectF &band)
{
    QRectF picture = pictureRect();
    // A band too small or dragged backwards changes nothing.
    if (!PictureGeometry::zoomToBand(picture, viewportSize(), band))
        return;
    setPictureRect(picture);
}

void PlanViewForm::setFaded(bool faded)
{
    // The guard keeps a direct call and the action's tick in step.
    if (FadedDrawingMenuItem->isChecked() != faded)
        FadedDrawingMenuItem->setChecked(faded);
    DimCadShape->setVisible(faded);
}

bool PlanViewForm::isFaded() const
{
    return DimCadShape->isVisible();
}

void PlanViewForm::IndicatorSizeMenuItem_Click(int index)
{
    // An index outside 0..4 is ignored; the ticks, m_sizeIndex and the items stay as they were.
    if (index < 0 || index > 4)
        return;
    for (int i = 0; i < 5; ++i)
        IndicatorSizeMenuItem[std::size_t(i)]->setChecked(i == index);
    m_sizeIndex = index;
    // Only indicators with stored rows are resized; a new, unsaved indicator keeps the size it was
    // made with.
    const double size = SizeTwips[std::size_t(index)] / TwipsPerPixel;
    // Indicators showing an icon keep their size until they show their colour again.
    for (int i : std::as_const(m_stored))
        if (IndicatorItem *item = m_indicators.value(i); item && !item->showsIcon())
            item->setMarkerSize(size, 1);
}

// ---- editing ----

void PlanViewForm::AddNewIndicator()
{
    if (m_drawing.isEmpty())
        return;
    int index = 1;
    // The lowest free index is taken: with 1, 2 and 4 in use the new indicator gets 3.
    while (index <= IndicatorStore::MaxIndex && m_indicators.contains(index))
        ++index;
    if (index > IndicatorStore::MaxIndex) {
        MessageBox::information(FullDrawing, this);
        return;
    }
    // A negative size index, before any size is chosen, is taken as 0.
    const int sizeIndex = std::max(m_sizeIndex, 0);
    IndicatorItem *item = createIndicator(index);
    item->setMarkerSize(SizeTwips[std::size_t(sizeIndex)] / TwipsPerPixel, NewBorder[std::size_t(sizeIndex)]);
    item->setMarker(IndicatorItem::Form::Square, Qt::red);
    // The item appears at the scene origin; its fractions give that point relative to the picture.
    item->setPos(0, 0);
    const QRectF picture = pictureRect();
    if (picture.width() > 0 && picture.height() > 0)
        item->setFractions(-picture.left() / picture.width(), -picture.top() / picture.height());
    SelectedIndicatorIndex = index;
    // Nothing is stored yet; the row is written when the item is first dropped on the drawing or
    // moved by key.
    m_keyIndex = index;
    m_flashTicks = 0;
    FlashnewIconTimer.start();
}

void PlanViewForm::FlashnewIconTimer_Timer()
{
    ++m_flashTicks;
    // The visibility flips on each tick, so two ticks leave the item visible as it began.
    if (IndicatorItem *item = m_indicators.value(SelectedIndicatorIndex))
        item->setVisible(!item->isVisible());
    if (m_flashTicks >= 2) {
        FlashnewIconTimer.stop();
        m_flashTicks = 0;
    }
}

void PlanViewForm::SaveIndicatorPosition(int index)
{
    IndicatorItem *item = m_indicators.value(index);
    const QRectF picture = pictureRect();
    if (!item || m_drawing.isEmpty() || picture.width() <= 0 || picture.height() <= 0)
        return;
    // Example: an item at (300, 250) on a picture at (100, 50) sized 800 x 400 stores 0.25 and
    // 0.5.
    const double fx = (item->pos().x() - picture.left()) / picture.width();
    const double fy = (item->pos().y() - picture.top()) / picture.height();
    IndicatorStore store(ConfigDatabase::db());
    // savePosition creates the drawing row when needed, so the first save on a new drawing also
    // gives m_drawingId.
    const qint64 key = store.savePosition(m_drawing, index, fx, fy);
    if (key == 0) {
        reportFailure(store.lastError());
        // On failure the item returns to its last stored fractions.
        place(item);
        return;
    }
    m_drawingId = key;
    item->setFractions(fx, fy);
    m_stored.insert(index);
}

void PlanViewForm::pressIndicator(int index, Qt::MouseButton button, const QPoint &globalPos)
{
    // While locked, a press neither selects nor opens the menu.
    if (m_services.locked && m_services.locked())
        return;
    // The pressed indicator becomes the one the arrow keys move; focus lets the viewport receive
    // them.
    m_keyIndex = index;
    m_viewport->setFocus();
    if (button == Qt::RightButton) {
        SelectedIndicatorIndex = index;
        m_indicatorMenu->popup(globalPos);
    }
}

void PlanViewForm::moveByKey(int key, Qt::KeyboardModifiers modifiers)
{
    IndicatorItem *item = m_indicators.value(m_keyIndex);
    if (!item)
        return;
    // Any of Shift, Ctrl or Alt makes the step 100 twips instead of 10, that is 100/15 or 10/15 of
    // a pixel.
    const double step =
        (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier) ? 100 : 10) / TwipsPerPixel;
    QPointF pos = item->pos();
    switch (key) {
    case Qt::Key_Right:
        pos.rx() += step;
        break;
    case Qt::Key_Left:
        pos.rx() -= step;
        break;
    case Qt::Key_Up:
        pos.ry() -= step;
        break;
    case Qt::Key_Down:
        pos.ry() += step;
        break;
    default:
        return;
    }
    item->setPos(pos);
    // Each key press writes the new position at once.
    SaveIndicatorPosition(m_keyIndex);
}

void PlanViewForm::PresetsIcon_Click()
{
    IndicatorStore store(ConfigDatabase::db());
    // An unstored indicator has no row, and the window then opens with area 0 and id 0.
    const auto row = m_drawingId != 0 ? store.indicator(m_drawingId, SelectedIndicatorIndex) : std::nullopt;
    // The preset window needs an area with at least one preset mapped on this drawing.
    const int area =
        row && row->area >= 1 && row->area <= 255 && store.hasMapping(m_drawingId, row->area) ? row->area : 0;
    QPoint at = QCursor::pos();
    if (IndicatorItem *item = m_indicators.value(SelectedIndicatorIndex))
        at = m_viewport->viewport()->mapToGlobal(
            m_viewport->mapFromScene(item->pos() + QPointF(2 * item->boundingRect().width(), 0)));
    if (m_services.showFloatingPresets)
        m_services.showFloatingPresets(area, row ? row->id : 0, at, this);
}

void PlanViewForm::LightLevelsIcon_Click()
{
    const auto row = m_drawingId != 0
                         ? IndicatorStore(ConfigDatabase::db()).indicator(m_drawingId, SelectedIndicatorIndex)
                         : std::nullopt;
    // An indicator never stored, or without an area, has no light levels to show.
    if (row && row->area >= 1 && row->area <= 255 && m_services.showLightLevels)
        m_services.showLightLevels(row->area);
}

void PlanViewForm::SetupIcon_Click()
{
    // A set-up window already open is closed before a new one is shown.
    if (m_setup)
        m_setup->close();
    m_setup = new IndicatorSetupForm(this);
    m_setup->show();
    m_setup->raise();
    m_setup->activateWindow();
}

void PlanViewForm::CopyIcon_Click()
{
    const auto row = m_drawingId != 0
                         ? IndicatorStore(ConfigDatabase::db()).indicator(m_drawingId, SelectedIndicatorIndex)
                         : std::nullopt;
    // An indicator never stored has nothing to copy; Paste stays as it was.
    if (!row)
        return;
    // Only the drawing and the area are copied; Paste makes a new indicator of that area where the
    // right click was.
    m_copied = Copied{m_drawingId, row->area};
    PasteIcon->setText(QStringLiteral("Paste Area ") + QString::number(row->area));
    PasteIcon->setEnabled(true);
}

void PlanViewForm::PasteIcon_Click()
{
    const QRectF picture = pictureRect();
    // A copy taken on another drawing is not pasted.
    if (!m_copied || m_copied->drawingId != m_drawingId || picture.width() <= 0 || picture.height() <= 0)
        return;
    IndicatorStore store(ConfigDatabase::db());
    bool full = false;
    const int index =
        store.paste(m_drawingId, m_copied->area, (m_rightClick.x() - picture.left()) / picture.width(),
                    (m_rightClick.y() - picture.top()) / picture.height(), &full);
    if (index == 0) {
        if (full)
            MessageBox::information(FullDrawing, this);
        else
            reportFailure(store.lastError());
        return;
    }
    // GetIndicators makes the item for the new row and applies the presets; the size is then
    // applied again so the new item gets it.
    GetIndicators();
    if (m_sizeIndex >= 0)
        IndicatorSizeMenuItem_Click(m_sizeIndex);
}

void PlanViewForm::DeleteIcon_Click()
{
    const int index = SelectedIndicatorIndex;
    // An indicator on a drawing without a key is only removed from the scene.
    if (m_drawingId != 0) {
        IndicatorStore store(ConfigDatabase::db());
        // On a failed delete the item stays.
        if (!store.remove(m_drawingId, index)) {
            reportFailure(store.lastError());
            return;
        }
    }
    m_viewport->forgetPress();
    delete m_indicators.take(index);
    m_stored.remove(index);
    if (m_keyIndex == index)
        m_keyIndex = 0;
    // The areas are read again so that an area no longer on the drawing is not polled.
    AreastoCheckListbox =
        m_drawingId != 0 ? IndicatorStore(ConfigDatabase::db()).areas(m_drawingId) : QList<int>();
}

// ---- window ----

void PlanViewForm::restoreGeometryOnce()
{
    // Only the first show restores the saved place.
    if (m_geometryApplied)
        return;
    m_geometryApplied = true;
    PlanWindowPlace::restore(this, QStringLiteral("Planview"), 1000, 1000);
}

void PlanViewForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    restoreGeometryOnce();
    refreshEditing();
    // The tree window is shown the first time only.
    if (!m_treeShown && m_tree) {
        m_tree->show();
        m_treeShown = true;
    }
    // Presets reported while the window was hidden are applied on show.
    CheckAreaPresetArray();
}

void PlanViewForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // What the bus reported while the window was hidden is caught up on activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        CheckAreaPresetArray();
}

void PlanViewForm::closeEvent(QCloseEvent *event)
{
    // A guarded copy is taken and m_tree cleared before the tree window is closed.
    QPointer<QWidget> tree = m_tree;
    m_tree = nullptr;
    if (tree)
        tree->close();
    // The window place is saved only when the tree window was shown during this opening.
    if (m_treeShown)
        PlanWindowPlace::save(this, QStringLiteral("Planview"));
    m_treeShown = false;
    if (m_setup)
        m_setup->close();
    emit closed();
    event->accept();
}

bool PlanViewForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Arrow keys are taken from the viewport and move the key indicator; other keys pass on.
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up ||
            key->key() == Qt::Key_Down) {
            moveByKey(key->key(), key->modifiers());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

IndicatorSetupForm *PlanViewForm::setupForm() const
{
    return m_setup;
}
