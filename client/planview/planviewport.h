#pragma once

#include <QGraphicsView>
#include <functional>

class IndicatorItem;
class QRubberBand;

// The viewport of the plan view: a scene exactly its own size, in which the drawing lies where
// zoom and the stored view put it and the indicators lie above it. It tells the window what the
// mouse does: the zoom band on the drawing, the pop-up point, and pressing, dragging, dropping
// and double-clicking indicators.
class PlanViewport : public QGraphicsView
{
    Q_OBJECT
public:
    explicit PlanViewport(QWidget *parent = nullptr);

    // Whether a left press on an indicator starts dragging it (not while the plan view is locked).
    void setDragAllowed(std::function<bool()> allowed) { m_dragAllowed = std::move(allowed); }
    IndicatorItem *indicatorAt(const QPoint &viewportPos) const;
    // The indicators are about to be deleted: a press or drag on one of them ends here.
    void forgetPress();

signals:
    void resized();
    // A band dragged on the drawing, in viewport pixels (right and down from where it began).
    void bandFinished(const QRectF &band);
    void drawingRightClicked(const QPointF &scenePos, const QPoint &globalPos);
    void indicatorPressed(int index, Qt::MouseButton button, const QPoint &globalPos);
    void indicatorDoubleClicked(int index);
    // The dragged indicator's top-left corner at the drop.
    void indicatorDropped(int index, const QPointF &scenePos);
    // A drag released over another indicator: not a drop on the drawing.
    void indicatorDragCancelled(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    std::function<bool()> m_dragAllowed;
    QRubberBand *m_band = nullptr;
    QPoint m_bandOrigin;
    bool m_banding = false;
    // The indicator a left press went down on; it follows the pointer only once the pointer
    // has moved beyond the platform's drag distance, so a click or a double click never moves it.
    IndicatorItem *m_pressed = nullptr;
    QPoint m_pressPos;
    bool m_dragging = false;
};
