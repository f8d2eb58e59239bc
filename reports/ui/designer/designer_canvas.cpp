/*
 * Draws the designer's page and turns mouse and keys into DesignerDocument calls. documentChanged
 * rebuilds m_layout with layoutBands and resizes the widget. toPage and toWidget convert between
 * widget pixels and page millimetres around a 12 px margin. A press records the selection's page
 * rectangles, and each move recomputes m_dragRects, snapping the grabbed object in its own band's
 * coordinates. The release commits one setObjectRects, setBandHeight or moveObjectToBand call.
 * paintEvent reads the drag state, so only dashed outlines follow the mouse until the drop.
 */
#include "reports/ui/designer/designer_canvas.h"

#include "data/localization/shown_text.h"
#include "reports/page_painter.h"
#include "reports/ui/designer/look_model.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace velmora::reports::ui {
namespace {

constexpr double kOffset = 12;     // pixels around the paper
constexpr double kHandlePixels = 6;
// Keys given to the document for arrow-key edits: consecutive steps with the same key merge into
// one undo step, and the two distinct keys keep moves and resizes apart.
constexpr int kMergeNudge = 101;   // arrow-key moves of one selection become one step
constexpr int kMergeGrow = 102;

QString bandCaption(const Band& b)
{
    // The caption is the band's name and type, followed in parentheses by the first non-empty of
    // dataset, data or master.
    QString text = b.name + QStringLiteral(": ") + bandTypeName(b.type);
    if (!b.dataset.isEmpty())
        text += QStringLiteral(" (") + b.dataset + QLatin1Char(')');
    else if (!b.data.isEmpty())
        text += QStringLiteral(" (") + b.data + QLatin1Char(')');
    else if (!b.master.isEmpty())
        text += QStringLiteral(" (") + b.master + QLatin1Char(')');
    return text;
}

} // namespace

DesignerCanvas::DesignerCanvas(DesignerDocument* document, QWidget* parent) : QWidget(parent), m_document(document)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x9a, 0xa3, 0xad));
    setPalette(pal);
    // Any template change rebuilds the layout, but a selection change only repaints, because band
    // positions stay the same.
    connect(m_document, &DesignerDocument::changed, this, &DesignerCanvas::documentChanged);
    connect(m_document, &DesignerDocument::selectionChanged, this, qOverload<>(&QWidget::update));
    // Builds m_layout once here so that the first paint and sizeHint have a layout to read.
    documentChanged();
}

void DesignerCanvas::documentChanged()
{
    m_layout = layoutBands(m_document->report());
    updateGeometry();
    // The widget takes the size of the paper at the current zoom, growing or shrinking with each
    // layout.
    resize(sizeHint());
    update();
}

void DesignerCanvas::setZoom(double zoom)
{
    // Zoom is held between 25% and 400%; relayout follows because sizeHint depends on scale().
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    documentChanged();
}

void DesignerCanvas::setShowGrid(bool show)
{
    m_showGrid = show;
    update();
}

void DesignerCanvas::setInsertTool(std::optional<InsertTool> tool)
{
    m_tool = std::move(tool);
    setCursor(m_tool ? Qt::CrossCursor : Qt::ArrowCursor);
}

double DesignerCanvas::scale() const
{
    // Example: a 96 dpi screen at zoom 1 gives 96 / 25.4 ≈ 3.78 px per mm, so a 210 mm page is
    // about 794 px wide.
    return logicalDpiX() / 25.4 * m_zoom;
}

QPointF DesignerCanvas::toPage(QPointF p) const
{
    // Inverse of toWidget: the margin is removed first, then pixels are divided into millimetres.
    return (p - QPointF(kOffset, kOffset)) / scale();
}

QPointF DesignerCanvas::toWidget(QPointF p) const
{
    return p * scale() + QPointF(kOffset, kOffset);
}

QSize DesignerCanvas::sizeHint() const
{
    // Example: 210 mm at 3.78 px/mm is 793.7 px, plus 24 px of margin, rounded up to 818.
    return QSize(int(std::ceil(m_layout.paperWidth * scale() + 2 * kOffset)),
                 int(std::ceil(m_layout.height * scale() + 2 * kOffset)));
}

void DesignerCanvas::paintEvent(QPaintEvent*)
{
    const ReportTemplate& report = m_document->report();
    const double s = scale();
    QPainter painter(this);
    painter.translate(kOffset, kOffset);
    // Scales a rectangle in millimetres to pixels relative to the paper corner, which the
    // translate above made the origin.
    const auto px = [s](const QRectF& mm) { return QRectF(mm.topLeft() * s, mm.size() * s); };

    painter.fillRect(QRectF(0, 0, m_layout.paperWidth * s, m_layout.height * s), Qt::white);
    // The printable area.
    const PageSetup& page = report.page;
    painter.setPen(QPen(QColor(0xc0, 0xc8, 0xd0), 1, Qt::DashLine));
    // The dashed printable area runs down the whole laid-out height minus the top and bottom
    // margins.
    painter.drawRect(px(QRectF(page.marginLeft, page.marginTop, page.printableWidth(), m_layout.height - page.marginTop - page.marginBottom)));

    QFont captionFont = font();
    // Captions scale with zoom but never fall under 6 pt.
    captionFont.setPointSizeF(std::max(6.0, 7.5 * m_zoom));
    for (const BandSlot& slot : m_layout.slots) {
        const Band& band = report.bands[size_t(slot.band)];
        const bool selected = m_document->selectedBand() == slot.band;
        painter.fillRect(px(slot.caption), selected ? QColor(0x9d, 0xc3, 0xe6) : QColor(0xdd, 0xe4, 0xec));
        painter.setPen(QColor(0x30, 0x3a, 0x48));
        painter.setFont(captionFont);
        painter.drawText(px(slot.caption).adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, bandCaption(band));

        const QRectF area = px(slot.area);
        // During a band-height drag the bottom line of that band shows the dragged height, not the
        // stored one.
        const double height = m_drag == Drag::BandHeight && m_dragBand == slot.band ? m_dragBandHeight : band.height;
        const QRectF shown(area.topLeft(), QSizeF(area.width(), height * s));
        // Grid dots are drawn only when at least 4 px apart. For example, 2.5 mm at 3.78 px/mm is
        // 9.4 px and drawn, while at zoom 0.25 it is 2.4 px and skipped. A zero grid size fails
        // this test, so the loops below never step by zero.
        if (m_showGrid && m_document->snap().gridSize * s >= 4) {
            painter.setPen(QPen(QColor(0xc8, 0xd0, 0xd8), 1));
            const double g = m_document->snap().gridSize;
            // The 1e-6 tolerance keeps the row or column lying exactly on the band's edge from
            // being lost to rounding.
            for (double y = 0; y <= band.height + 1e-6; y += g)
                for (double x = 0; x <= slot.area.width() + 1e-6; x += g)
                    painter.drawPoint(QPointF(area.left() + x * s, area.top() + y * s));
        }
        painter.setPen(QPen(QColor(0xa0, 0xaa, 0xb4), 1));
        painter.drawLine(shown.bottomLeft(), shown.bottomRight());

        // Objects with the printer's look; those that print nothing visible get a
        // faint outline so that they can be found.
        painter.save();
        painter.translate(area.topLeft());
        // Painting is clipped to the band's area plus one pixel so that frame lines on the edge
        // stay visible; a negative area height is treated as zero.
        painter.setClipRect(QRectF(0, 0, area.width() + 1, std::max(area.height(), 0.0) + 1));
        for (const ReportObject& o : band.objects) {
            // Each object is painted as a one-item page through paintPage, with the same
            // primitives and the same x and y scale as printing.
            PreparedPage one;
            one.items = designPrimitives(o, m_dataFolder);
            paintPage(painter, one, s, s);
            // Lines and objects with any frame edge already show their bounds, so only the rest
            // get the dotted outline.
            if (o.kind != ObjectKind::Line && !o.frame.any()) {
                painter.setPen(QPen(QColor(0xb0, 0xb8, 0xc4), 1, Qt::DotLine));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(QRectF(o.left * s, o.top * s, o.width * s, o.height * s));
            }
        }
        painter.restore();
    }

    // The selection: handles, or the outlines of a drag in progress.
    painter.setBrush(Qt::NoBrush);
    const auto& selection = m_document->selectedObjects();
    // While a move or resize lasts, only the dashed outlines of m_dragRects are drawn and the
    // handles are left out.
    if (m_drag == Drag::Move || m_drag == Drag::Resize) {
        painter.setPen(QPen(QColor(0x1f, 0x6f, 0xd0), 1, Qt::DashLine));
        for (const QRectF& r : m_dragRects)
            painter.drawRect(px(r.normalized()));
        return;
    }
    for (size_t i = 0; i < selection.size(); ++i) {
        const ReportObject* o = m_document->object(selection[i]);
        if (!o)
            continue;
        const QRectF r = px(m_layout.objectRect(selection[i].band, *o));
        painter.setPen(QPen(QColor(0x1f, 0x6f, 0xd0), 1));
        painter.drawRect(r.normalized());
        // The first selected object gets filled handles, every other selected object white ones.
        painter.setBrush(i == 0 ? QColor(0x1f, 0x6f, 0xd0) : Qt::white);
        for (Handle h : {Handle::TopLeft, Handle::Top, Handle::TopRight, Handle::Right, Handle::BottomRight,
                         Handle::Bottom, Handle::BottomLeft, Handle::Left})
            painter.drawRect(handleRect(r, h, kHandlePixels));
        painter.setBrush(Qt::NoBrush);
    }
}

// Returns the snap targets for a drag in one band: the band-local rectangles of its unselected
// objects, plus the band's own rectangle. An out-of-range band gives an empty list.
std::vector<QRectF> DesignerCanvas::otherRects(int band) const
{
    std::vector<QRectF> out;
    const auto& selection = m_document->selectedObjects();
    const ReportTemplate& report = m_document->report();
    if (band < 0 || band >= int(report.bands.size()))
        return out;
    const Band& b = report.bands[size_t(band)];
    for (int i = 0; i < int(b.objects.size()); ++i)
        if (std::find(selection.begin(), selection.end(), ObjectRef{band, i}) == selection.end()) {
            const ReportObject& o = b.objects[size_t(i)];
            out.push_back(QRectF(o.left, o.top, o.width, o.height).normalized());
        }
    // The band's own edges are targets too.
    if (const BandSlot* slot = m_layout.slot(band))
        out.push_back(QRectF(0, 0, slot->area.width(), b.height));
    return out;
}

void DesignerCanvas::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF p = toPage(event->position());
    m_pressPoint = p;
    // With an insertion tool, a click inside a band adds one object at the band-local point, with
    // y held at zero or more, then drops the tool and emits toolUsed. A click outside every band
    // keeps the tool.
    if (m_tool) {
        const int band = m_layout.bandAt(p);
        if (band >= 0) {
            const InsertTool tool = *m_tool;
            QPointF at = m_layout.toBand(band, p);
            at.setY(std::max(0.0, at.y()));
            m_document->addObject(band, tool.kind, at, tool.barcodeKind);
            setInsertTool(std::nullopt);
            Q_EMIT toolUsed();
        }
        return;
    }
    // The 6 px handle size is converted to millimetres so that hit areas keep their pixel size at
    // every zoom.
    const double handleMm = kHandlePixels / scale();
    const Hit hit = hitTest(m_document->report(), m_layout, p, m_document->selectedObjects(), handleMm);
    // Shift or Ctrl only toggles the clicked object in the selection and starts no drag.
    const bool adding = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (hit.object.valid()) {
        const auto& sel = m_document->selectedObjects();
        const bool inSelection = std::find(sel.begin(), sel.end(), hit.object) != sel.end();
        if (adding) {
            m_document->toggleObject(hit.object);
            return;
        }
        // Pressing an object that is already selected keeps the whole selection, so all of it
        // moves together.
        if (!inSelection)
            m_document->selectObject(hit.object);
        m_grabbed = hit.object;
        m_handle = hit.handle;
        m_drag = hit.handle == Handle::Move ? Drag::Move : Drag::Resize;
        m_startRects.clear();
        for (const ObjectRef& ref : m_document->selectedObjects())
            m_startRects.push_back(m_layout.objectRect(ref.band, *m_document->object(ref)));
        m_dragRects = m_startRects;
        // The drag only takes effect once the mouse has moved past a click's jitter.
        m_dragStarted = false;
        return;
    }
    // Pressing a band's bottom edge starts a height drag from the band's stored height.
    if (hit.bandBottom) {
        m_document->selectBand(hit.band);
        m_drag = Drag::BandHeight;
        m_dragBand = hit.band;
        m_dragBandHeight = m_document->report().bands[size_t(hit.band)].height;
        m_dragStarted = false;
        return;
    }
    if (hit.band >= 0)
        m_document->selectBand(hit.band);
    else
        m_document->clearSelection();
}

void DesignerCanvas::updateDrag(QPointF p)
{
    // A few pixels of jitter in a click are no drag: the object would jump to the grid.
    const QPointF delta = p - m_pressPoint;
    // The distance is in millimetres, so it is multiplied by scale() to test it against 3 pixels.
    if (!m_dragStarted && std::hypot(delta.x(), delta.y()) * scale() < 3)
        return;
    m_dragStarted = true;
    const SnapSettings& snap = m_document->snap();
    const auto& selection = m_document->selectedObjects();
    const auto grabbedIt = std::find(selection.begin(), selection.end(), m_grabbed);
    // If the grabbed object is no longer in the selection, index 0 is used in its place.
    const size_t g = grabbedIt == selection.end() ? 0 : size_t(grabbedIt - selection.begin());
    // Snapping works in the grabbed object's band, whose corner is the grid's origin.
    const BandSlot* own = m_layout.slot(m_grabbed.band);
    // The band's page corner is subtracted before snapping and added back after, so the grid
    // starts at the band's corner.
    const QPointF origin = own ? own->area.topLeft() : QPointF();
    if (m_drag == Drag::Move && !m_startRects.empty()) {
        // The grabbed object snaps; the rest of the selection keeps its distance to it.
        const QRectF start = m_startRects[g].translated(-origin);
        const QRectF snapped = snapMovedRect(start.translated(delta), otherRects(m_grabbed.band), snap);
        // Only the grabbed object snaps; its snapped shift moves every start rectangle, so the
        // others keep their distance to it.
        const QPointF shift = snapped.topLeft() - start.topLeft();
        for (size_t i = 0; i < m_startRects.size(); ++i)
            m_dragRects[i] = m_startRects[i].translated(shift);
    } else if (m_drag == Drag::Resize && !m_startRects.empty()) {
        // A line may lie flat: it has no least height or width.
        const ReportObject* o = m_document->object(m_grabbed);
        const double minSize = o && o->kind == ObjectKind::Line ? 0.0 : 0.5;
        // Only the grabbed object is resized; the other drag rectangles keep their start
        // rectangles.
        m_dragRects[g] = resizeRect(m_startRects[g].translated(-origin), m_handle, delta, otherRects(m_grabbed.band),
                                    snap, minSize)
                             .translated(origin);
    } else if (m_drag == Drag::BandHeight) {
        const BandSlot* slot = m_layout.slot(m_dragBand);
        if (slot) {
            // The new height is the pointer's depth below the band's top, put on the grid when
            // snapping is on and never negative.
            double h = p.y() - slot->area.top();
            if (snap.toGrid)
                h = snapToGrid(h, snap.gridSize);
            m_dragBandHeight = std::max(0.0, h);
        }
    }
    update();
}

void DesignerCanvas::finishDrag()
{
    const Drag drag = m_drag;
    // The drag state is cleared first, so every repaint from here on shows handles again.
    m_drag = Drag::None;
    if (drag == Drag::BandHeight) {
        const auto& bands = m_document->report().bands;
        // An unchanged or out-of-range band adds no undo step.
        if (m_dragBand >= 0 && m_dragBand < int(bands.size()) && bands[size_t(m_dragBand)].height != m_dragBandHeight)
            m_document->setBandHeight(m_dragBand, m_dragBandHeight);
        update();
        return;
    }
    const auto selection = m_document->selectedObjects();
    // If the selection changed in the middle of the drag, the rectangles no longer match it and
    // the drop is ignored.
    if (selection.size() != m_dragRects.size())
        return;
    bool changed = false;
    // A plain click ends here: its rectangles equal the start ones, so no undo step is made.
    for (size_t i = 0; i < m_dragRects.size(); ++i)
        changed = changed || m_dragRects[i] != m_startRects[i];
    if (!changed) {
        update();
        return;
    }
    // One object dropped over another band moves into it.
    if (drag == Drag::Move && selection.size() == 1) {
        // A single object whose centre was dropped in another band moves into that band at its
        // band-local corner.
        const int target = m_layout.bandAt(m_dragRects[0].center());
        if (target >= 0 && target != selection[0].band) {
            // The object lands on the grid of its new band.
            QPointF at = m_layout.toBand(target, m_dragRects[0].topLeft());
            const SnapSettings& snap = m_document->snap();
            if (snap.toGrid)
                at = QPointF(snapToGrid(at.x(), snap.gridSize), snapToGrid(at.y(), snap.gridSize));
            m_document->moveObjectToBand(selection[0], target, at);
            return;
        }
    }
    std::vector<std::pair<ObjectRef, QRectF>> rects;
    for (size_t i = 0; i < selection.size(); ++i) {
        const BandSlot* slot = m_layout.slot(selection[i].band);
        // Page rectangles are turned back into band-local ones before they are stored.
        rects.emplace_back(selection[i], m_dragRects[i].translated(slot ? -slot->area.topLeft() : QPointF()));
    }
    m_document->setObjectRects(rects, drag == Drag::Move ? VTEXT("Mover") : VTEXT("Cambiar tamaño"));
}

void DesignerCanvas::updateCursor(QPointF p)
{
    if (m_tool) {
        setCursor(Qt::CrossCursor);
        return;
    }
    // Hovering shows the cursor of whatever is under the pointer: a handle's resize arrow, the
    // move cross, or the split cursor on a band's bottom edge.
    const Hit hit = hitTest(m_document->report(), m_layout, p, m_document->selectedObjects(), kHandlePixels / scale());
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (hit.handle) {
    case Handle::TopLeft:
    case Handle::BottomRight: shape = Qt::SizeFDiagCursor; break;
    case Handle::TopRight:
    case Handle::BottomLeft: shape = Qt::SizeBDiagCursor; break;
    case Handle::Left:
    case Handle::Right: shape = Qt::SizeHorCursor; break;
    case Handle::Top:
    case Handle::Bottom: shape = Qt::SizeVerCursor; break;
    case Handle::Move: shape = Qt::SizeAllCursor; break;
    case Handle::None: shape = hit.bandBottom ? Qt::SplitVCursor : Qt::ArrowCursor; break;
    }
    setCursor(shape);
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = toPage(event->position());
    // Only a move with the left button held during a drag updates the drag; any other move only
    // updates the cursor.
    if (m_drag != Drag::None && (event->buttons() & Qt::LeftButton))
        updateDrag(p);
    else
        updateCursor(p);
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_drag == Drag::None)
        return;
    // The release point is applied once more before finishing, so the drop lands where the button
    // came up.
    updateDrag(toPage(event->position()));
    finishDrag();
}

void DesignerCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Hit-testing runs with an empty selection, and only a hit on an object emits
    // editObjectRequested.
    const Hit hit = hitTest(m_document->report(), m_layout, toPage(event->position()), {}, kHandlePixels / scale());
    if (hit.object.valid())
        Q_EMIT editObjectRequested(hit.object);
}

void DesignerCanvas::keyPressEvent(QKeyEvent* event)
{
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    case Qt::Key_Delete:
        m_document->deleteSelection();
        return;
    case Qt::Key_Escape:
        if (m_tool) {
            setInsertTool(std::nullopt);
            Q_EMIT toolUsed();
        } else {
            m_document->clearSelection();
        }
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_document->selectedObjects().empty())
        return;
    // A grid step; with Ctrl a tenth of a millimetre, for fine placing.
    const SnapSettings& snap = m_document->snap();
    // Example: with Ctrl one press moves 0.1 mm; without it, one grid step of 2.5 mm, or 1 mm when
    // the grid size is zero.
    const double step = event->modifiers() & Qt::ControlModifier ? 0.1 : (snap.gridSize > 0 ? snap.gridSize : 1.0);
    // Shift changes width and height by the step instead of moving the selection.
    if (event->modifiers() & Qt::ShiftModifier)
        m_document->resizeSelection(dx * step, dy * step, kMergeGrow);
    else
        m_document->moveSelection(dx * step, dy * step, kMergeNudge);
}

} // namespace velmora::reports::ui
