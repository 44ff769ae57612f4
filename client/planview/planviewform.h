#pragma once

#include "picturegeometry.h"
#include "planviewservices.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <array>
#include <optional>

class DrawingItem;
class IndicatorItem;
class IndicatorSetupForm;
class PlanViewport;
class QAction;
class QGraphicsItem;
class QGroupBox;
class QLabel;
class QMenu;
class WmfConverter;

// "Plan View": one floor drawing of the building with an indicator for every area placed on it,
// each coloured (or showing an icon) by the preset the bus last reported for its area. The view
// tree opens views in it; the operator zooms with a band, frames the drawing, adds, moves,
// copies, pastes and deletes indicators and opens an area's presets, light levels or set-up.
class PlanViewForm : public QMainWindow
{
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Plan View");
    // Sizes of "Large", "Medium", "Small", "Smaller", "Very Small" (twips) and the border of a new one.
    static constexpr std::array<int, 5> SizeTwips = {400, 300, 150, 75, 50};
    static constexpr std::array<int, 5> NewBorder = {4, 3, 1, 1, 1};

    explicit PlanViewForm(PlanViewServices services, QWidget *parent = nullptr);
    ~PlanViewForm() override;

    // The drawing shown, relative to the drawings folder ("" when none), and its WMFFiles key.
    QString CurrentDrawingFile() const { return m_drawing; }
    qint64 drawingId() const { return m_drawingId; }
    int SelectedIndicatorIndex = 0;
    // The view opened last (0: none) and the caption of the frame (its label).
    qint64 currentView() const { return m_viewId; }
    QString frameCaption() const;

    // Rebuilds the indicators of the drawing from the store and refreshes every status.
    void GetIndicators();
    void CheckAreaPresetArray();
    void IndicatorChange(int area, int preset);

    // Opens a stored view: its drawing, framing and indicator size. False (with a message) when
    // its drawing cannot be shown; the window then stays as it was. A metafile not converted yet
    // is converted in the background and the view opens when it is ready (or the message then
    // comes); a later request drops an earlier one still waiting.
    bool openView(qint64 viewId, const QString &label);
    // "Save this View" and "Load Different Picture" of the view tree, on the given view (a
    // metafile chosen is converted in the background first).
    bool saveView(qint64 viewId);
    bool loadDifferentPicture(qint64 viewId);

    void AddNewIndicator();
    void SaveIndicatorPosition(int index);
    void IndicatorSizeMenuItem_Click(int index);
    void ZoomtoExtentsMenuItem_Click();
    void zoomToBand(const QRectF &band);
    // The ticked size entry, -1 when none.
    int sizeIndex() const { return m_sizeIndex; }

    // The indicator commands on SelectedIndicatorIndex.
    void PresetsIcon_Click();
    void LightLevelsIcon_Click();
    void SetupIcon_Click();
    void CopyIcon_Click();
    void PasteIcon_Click();
    void DeleteIcon_Click();
    // Where the right button last went down on the drawing (viewport pixels).
    void setRightClickPoint(const QPointF &point) { m_rightClick = point; }
    bool hasCopy() const { return m_copied.has_value(); }

    // The arrow keys on the indicator pressed last (step 10 twips, 100 with a modifier).
    void moveByKey(int key, Qt::KeyboardModifiers modifiers);
    void pressIndicator(int index, Qt::MouseButton button, const QPoint &globalPos);

    void setFaded(bool faded);
    bool isFaded() const;

    QRectF pictureRect() const;
    void setPictureRect(const QRectF &rect);
    QSizeF viewportSize() const;
    PlanViewport *viewport() const { return m_viewport; }
    IndicatorItem *indicator(int index) const { return m_indicators.value(index); }
    QList<int> indicatorIndexes() const;
    IndicatorSetupForm *setupForm() const;
    QAction *menuAction(const QString &objectName) const;
    QMenu *indicatorMenu() const { return m_indicatorMenu; }
    QMenu *drawingMenu() const { return m_drawingMenu; }
    const PlanViewServices &services() const { return m_services; }

    // The view tree that belongs to this window: shown at the first activation, closed with it.
    void setTreeWindow(QWidget *tree) { m_tree = tree; }

signals:
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    // Shows another drawing; the indicators of the previous one go. False with the reason.
    bool showDrawing(const QString &drawing, bool reload, QString *error);
    void applyView(qint64 viewId, const QString &label);
    bool placeDifferentPicture(qint64 viewId, const QString &source);
    void converted(const QString &wmfPath, const QString &svg, const QString &error);
    void drawingFailed(const QString &drawing, const QString &why);
    void startLoading(const QString &drawing);
    void endLoading(bool restoreTitle);
    void dropPending();
    void clearIndicators();
    void layoutIndicators();
    void place(IndicatorItem *item);
    IndicatorItem *createIndicator(int index);
    void reapplyView();
    void refreshEditing();
    void reportFailure(const QString &text);
    void restoreGeometryOnce();
    void FlashnewIconTimer_Timer();
    QPixmap iconPixmap(const QString &path);

    PlanViewServices m_services;
    PlanViewport *m_viewport;
    QGroupBox *ContainingFrame;
    QLabel *LoadingLabel;
    DrawingItem *CADImage;
    QGraphicsItem *DimCadShape;
    WmfConverter *m_converter;
    // A view or picture waiting for its metafile's conversion.
    struct Pending
    {
        bool picture; // "Load Different Picture" (else a view to open)
        qint64 viewId;
        QString label;
        QString source; // the metafile being converted
    };
    std::optional<Pending> m_pending;
    QString m_titleBeforeLoading;
    QHash<int, IndicatorItem *> m_indicators;
    QSet<int> m_stored;
    QList<int> AreastoCheckListbox;
    QString m_drawing;
    qint64 m_drawingId = 0;
    qint64 m_viewId = 0;
    int m_sizeIndex = -1;
    int m_keyIndex = 0;
    QPointF m_rightClick;
    struct Copied
    {
        qint64 drawingId;
        int area;
    };
    std::optional<Copied> m_copied;
    QTimer FlashnewIconTimer;
    int m_flashTicks = 0;
    bool m_treeShown = false;
    bool m_geometryApplied = false;
    QPointer<QWidget> m_tree;
    QPointer<IndicatorSetupForm> m_setup;
    QHash<QString, QPixmap> m_icons;

    QAction *AddNewIndicatorMenuItem = nullptr;
    QAction *ZoomtoExtentsMenuItem = nullptr;
    QAction *FadedDrawingMenuItem = nullptr;
    std::array<QAction *, 5> IndicatorSizeMenuItem{};
    QMenu *m_indicatorMenu = nullptr;
    QMenu *m_drawingMenu = nullptr;
    QAction *PasteIcon = nullptr;
};
