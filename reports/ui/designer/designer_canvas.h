#pragma once
// The page of the designer: bands stacked under their captions, objects drawn with the
// report painter, the grid, and the selection with its handles. Mouse and keys become
// calls of the DesignerDocument; while a drag lasts only the outlines move, and the
// drop is one undo step.

#include "reports/report_template.h"
#include "reports/ui/designer/designer_model.h"

#include <QWidget>

#include <optional>

namespace velmora::reports::ui {

struct InsertTool {
    ObjectKind kind = ObjectKind::Text;
    QString barcodeKind;
};

class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignerCanvas(DesignerDocument* document, QWidget* parent = nullptr);

    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    void setShowGrid(bool show);
    void setDataFolder(const QString& folder) { m_dataFolder = folder; update(); }
    // The next click in a band adds an object of this kind there.
    void setInsertTool(std::optional<InsertTool> tool);
    const std::optional<InsertTool>& insertTool() const { return m_tool; }

    // Pixels per millimetre at the current zoom.
    double scale() const;
    QPointF toPage(QPointF widgetPoint) const; // mm
    QPointF toWidget(QPointF pagePoint) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void toolUsed();
    void editObjectRequested(velmora::reports::ui::ObjectRef ref);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };

    void documentChanged();
    std::vector<QRectF> otherRects(int band) const; // page rects of the unselected objects of a band
    void updateDrag(QPointF pagePoint);
    void finishDrag();
    void updateCursor(QPointF pagePoint);

    DesignerDocument* m_document;
    DesignLayout m_layout;
    double m_zoom = 1.0;
    bool m_showGrid = true;
    QString m_dataFolder;
    std::optional<InsertTool> m_tool;

    Drag m_drag = Drag::None;
    QPointF m_pressPoint;            // mm
    Handle m_handle = Handle::None;
    ObjectRef m_grabbed;             // the object under the mouse when the drag began
    int m_dragBand = -1;
    std::vector<QRectF> m_startRects; // page rects of the selection at the press
    std::vector<QRectF> m_dragRects;  // where they would go now
    double m_dragBandHeight = 0;
    bool m_dragStarted = false; // the mouse went further than a click's jitter
};

} // namespace velmora::reports::ui
