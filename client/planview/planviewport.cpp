#include "planviewport.h"

#include "indicatoritem.h"

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QRubberBand>

PlanViewport::PlanViewport(QWidget *parent) : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("PortalFrame"));
    setScene(new QGraphicsScene(QRectF(0, 0, 1, 1), this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::Box);
    setBackgroundBrush(palette().window());
    // Indicators change one at a time; the drawing below them is cached.
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setOptimizationFlags(QGraphicsView::DontSavePainterState | QGraphicsView::DontAdjustForAntialiasing);
    m_band = new QRubberBand(QRubberBand::Rectangle, viewport());
    m_band->hide();
}

IndicatorItem *PlanViewport::indicatorAt(const QPoint &viewportPos) const
{
    for (QGraphicsItem *item : items(viewportPos))
        if (auto *indicator = dynamic_cast<IndicatorItem *>(item); indicator && indicator->isVisible())
            return indicator;
    return nullptr;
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
    if (IndicatorItem *indicator = indicatorAt(pos)) {
        emit indicatorPressed(indicator->index(), event->button(), event->globalPosition().toPoint());
        if (event->button() == Qt::LeftButton && (!m_dragAllowed || m_dragAllowed())) {
            // The indicator jumps so that its top-left corner is under the pointer, and follows it.
            m_dragged = indicator;
            m_dragged->setPos(mapToScene(pos));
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
        emit drawingRightClicked(mapToScene(pos), event->globalPosition().toPoint());
    }
    event->accept();
}

void PlanViewport::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_dragged) {
        m_dragged->setPos(mapToScene(pos));
    } else if (m_banding) {
        m_band->setGeometry(QRect(m_bandOrigin, pos).normalized());
    }
    event->accept();
}

void PlanViewport::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_dragged) {
        IndicatorItem *dropped = m_dragged;
        m_dragged = nullptr;
        emit indicatorDropped(dropped->index(), mapToScene(pos));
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
    if (IndicatorItem *indicator = indicatorAt(event->position().toPoint()))
        emit indicatorDoubleClicked(indicator->index());
    event->accept();
}
