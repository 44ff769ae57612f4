/*
 * Turns the mouse on a plan view into signals about its indicators and its drawing. A press on the
 * topmost visible indicator is reported at once, and a left press may also arm a drag, which
 * starts once the pointer has moved far enough. Its release then reports a drop or a cancel. A
 * left press elsewhere draws a rubber band, whose release reports the band. m_pressed and
 * m_dragging are shared by the press, move, release and double-click handlers, and forgetPress
 * clears them.
 */
#include "planviewport.h"

#include "indicatoritem.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QRubberBand>

PlanViewport::PlanViewport(QWidget *parent) : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("PortalFrame"));
    // The one-pixel rect is only a start: resizeEvent keeps the scene rect equal to the viewport
    // size. The scene is owned by this view.
    setScene(new QGraphicsScene(QRectF(0, 0, 1, 1), this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the scene the viewport's size and aligned top-left, scene point (0, 0) sits at the
    // viewport's top-left corner.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::Box);
    setBackgroundBrush(palette().window());
    // Indicators change one at a time; the drawing below them is cached.
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setOptimizationFlags(QGraphicsView::DontSavePainterState | QGraphicsView::DontAdjustForAntialiasing);
    // The band is a child of the viewport, so its geometry is in the same viewport pixels as the
    // event positions.
    m_band = new QRubberBand(QRubberBand::Rectangle, viewport());
    m_band->hide();
}

IndicatorItem *PlanViewport::indicatorAt(const QPoint &viewportPos) const
{
    // items() lists hits from the top of the stacking order down, so the topmost visible indicator
    // wins and the drawing and hidden indicators are passed over.
    for (QGraphicsItem *item : items(viewportPos))
        if (auto *indicator = dynamic_cast<IndicatorItem *>(item); indicator && indicator->isVisible())
            return indicator;
    return nullptr;
}

void PlanViewport::forgetPress()
{
    // m_pressed is a raw pointer, and clearing it keeps a later move or release from touching that
    // indicator; a band in progress is left as it is.
    m_pressed = nullptr;
    m_dragging = false;
}

void PlanViewport::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    scene()->setSceneRect(QRectF(QPointF(0, 0), viewport()->size()));
    emit resized();
}

void PlanViewport::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // A press on an indicator never starts a band, even when dragging is not allowed.
    if (IndicatorItem *indicator = indicatorAt(pos)) {
        emit indicatorPressed(indicator->index(), event->button(), event->globalPosition().toPoint());
        // An unset m_dragAllowed counts as allowing the drag. Right and middle presses only emit
        // the signal.
        if (event->button() == Qt::LeftButton && (!m_dragAllowed || m_dragAllowed())) {
            m_pressed = indicator;
            m_pressPos = pos;
            m_dragging = false;
        }
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_banding = true;
        m_bandOrigin = pos;
        m_band->setGeometry(QRect(pos, QSize()));
        m_band->show();
    } else if (event->button() == Qt::RightButton) {
        // A middle press on the drawing is accepted and emits nothing.
        emit drawingRightClicked(mapToScene(pos), event->globalPosition().toPoint());
    }
    event->accept();
}

void PlanViewport::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_pressed) {
        // With a drag distance of 10, a move from (100,100) to (104,103) has length 7 and stays a
        // click, while (106,105) has length 11 and starts the drag. Once started, the drag stays
        // on until release, even if the pointer returns.
        if (!m_dragging && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
            m_dragging = true;
        // Once dragged, the indicator's top-left corner follows the pointer.
        if (m_dragging)
            m_pressed->setPos(mapToScene(pos));
    } else if (m_banding) {
        // normalized() keeps the band's size positive when the pointer goes left of or above the
        // origin.
        m_band->setGeometry(QRect(m_bandOrigin, pos).normalized());
    }
    event->accept();
}

void PlanViewport::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_pressed) {
        // The press state is cleared before any signal goes out, so a slot sees no press in
        // progress.
        IndicatorItem *dragged = m_pressed;
        const bool dragging = m_dragging;
        m_pressed = nullptr;
        m_dragging = false;
        // A release without a drag is a plain click; indicatorPressed already went out on the
        // press.
        if (!dragging) {
            event->accept();
            return;
        }
        // The dragged indicator lies under the pointer itself; another one there refuses the drop.
        bool overAnother = false;
        for (QGraphicsItem *item : items(pos))
            if (auto *other = dynamic_cast<IndicatorItem *>(item);
                other && other != dragged && other->isVisible())
                overAnother = true;
        if (overAnother)
            emit indicatorDragCancelled(dragged->index());
        else
            emit indicatorDropped(dragged->index(), mapToScene(pos));
    } else if (m_banding) {
        m_banding = false;
        m_band->hide();
        // Only a band dragged to the right and downwards zooms.
        emit bandFinished(QRectF(QPointF(m_bandOrigin), QPointF(pos)));
    }
    event->accept();
}

void PlanViewport::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click starts no drag.
    m_pressed = nullptr;
    m_dragging = false;
    // Qt delivers the second press as this event, so the release that follows finds neither a
    // press nor a band. On the drawing a double click emits nothing.
    if (IndicatorItem *indicator = indicatorAt(event->position().toPoint()))
        emit indicatorDoubleClicked(indicator->index());
    event->accept();
}
