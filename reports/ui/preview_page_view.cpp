/*
 * Shows one prepared page of a report inside a scroll area and keeps a canvas widget sized to that
 * page at the zoom in force. The canvas paints from the view's state: the current page, the zoom,
 * pixels per millimetre and the highlight rectangle. Every change of report, page or zoom ends in
 * relayout, which recomputes the zoom in the fitting modes, resizes the canvas and repaints it. In
 * the fitting modes a resize of the window refits the page; a fixed factor stays as set.
 */
#include "reports/ui/preview_page_view.h"

#include "reports/page_painter.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace velmora::reports::ui {

namespace {
constexpr int kMargin = 12; // grey border around the page, pixels
// The zoom bounds hold for setZoom and for the factor the fitting modes compute, so a tiny or huge
// window cannot give a zero or runaway canvas size.
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 10.0;
} // namespace

// The scrolled widget itself; it holds no state of its own and reads page, zoom and highlight from
// its view on each paint.
class PreviewPageCanvas : public QWidget {
public:
    explicit PreviewPageCanvas(PreviewPageView* view) : QWidget(view), m_view(view)
    {
        // Each paint fills the whole rectangle first, so Qt need not clear the background.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        const PreparedPage* page = m_view->page();
        if (!page)
            return;
        // Screen pixels per page millimetre; page coordinates are in mm, so multiplying by this
        // gives canvas pixels.
        const double dots = m_view->pixelsPerMm() * m_view->zoom();
        const QRectF paper(kMargin, kMargin, page->width * dots, page->height * dots);
        // A translucent copy offset 3 pixels down and right, drawn before the white sheet, shows
        // as a drop shadow.
        painter.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 60));
        painter.fillRect(paper, Qt::white);
        painter.save();
        painter.translate(paper.topLeft());
        // The clip keeps items that stick out of the paper from drawing onto the grey border.
        painter.setClipRect(QRectF(QPointF(0, 0), paper.size()));
        paintPage(painter, *page, dots, dots);
        painter.restore();
        if (!m_view->m_highlight.isNull()) {
            const QRectF& h = m_view->m_highlight;
            // The highlight is in page millimetres and is converted here the same way as the page,
            // offset by the paper's top left.
            const QRectF r(paper.left() + h.left() * dots, paper.top() + h.top() * dots, h.width() * dots, h.height() * dots);
            painter.setPen(QPen(QColor(0, 120, 215), 2));
            painter.setBrush(QColor(0, 120, 215, 50));
            painter.drawRect(r);
        }
    }

private:
    PreviewPageView* m_view;
};

PreviewPageView::PreviewPageView(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("frxPreview"));
    m_canvas = new PreviewPageCanvas(this);
    setWidget(m_canvas);
    // Not resizable: the canvas keeps the size relayout gives it, and the scroll bars follow that
    // size.
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
    // With no report this sizes the canvas for the 210 × 297 mm default sheet.
    relayout();
}

// Logical DPI over 25.4 mm per inch; at 96 DPI this is about 3.78 pixels per mm.
double PreviewPageView::pixelsPerMm() const { return logicalDpiX() / 25.4; }

const PreparedPage* PreviewPageView::page() const
{
    // Null without a report, with no pages, or with a page index out of range; callers then paint
    // only the grey background.
    if (!m_report || m_page < 0 || m_page >= m_report->pageCount())
        return nullptr;
    return &m_report->pages[size_t(m_page)];
}

void PreviewPageView::setReport(const PreparedReport* report)
{
    m_report = report;
    m_highlight = {};
    // The current index is kept where possible and clamped into the new report's pages; with no
    // pages it becomes 0. pageChanged is emitted even when the index is unchanged.
    m_page = qBound(0, m_page, qMax(0, pageCount() - 1));
    relayout();
    Q_EMIT pageChanged(m_page);
}

void PreviewPageView::setCurrentPage(int page)
{
    // Out-of-range requests are clamped, so 99 in a three-page report goes to page 2; asking for
    // the page already shown does nothing, and the highlight is not cleared.
    page = qBound(0, page, qMax(0, pageCount() - 1));
    if (page == m_page)
        return;
    m_page = page;
    m_highlight = {};
    relayout();
    // A new page starts scrolled to its top.
    verticalScrollBar()->setValue(0);
    Q_EMIT pageChanged(m_page);
}

void PreviewPageView::setZoom(double factor)
{
    m_mode = ZoomMode::Factor;
    // Setting a factor leaves the fitting modes, so later window resizes no longer change it.
    m_zoom = qBound(kMinZoom, factor, kMaxZoom);
    relayout();
}

void PreviewPageView::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    relayout();
}

void PreviewPageView::setHighlight(const QRectF& rectMm)
{
    m_highlight = rectMm;
    m_canvas->update();
    // A null rectangle only clears the highlight; otherwise the view scrolls so its centre is
    // visible with 50 pixels to spare.
    if (rectMm.isNull())
        return;
    const double dots = pixelsPerMm() * m_zoom;
    ensureVisible(int(kMargin + rectMm.center().x() * dots), int(kMargin + rectMm.center().y() * dots), 50, 50);
}

void PreviewPageView::relayout()
{
    const PreparedPage* p = page();
    // Without a page the default sheet size is used for the layout.
    const double w = p ? p->width : 210, h = p ? p->height : 297;
    // The room left inside the viewport after the border on both sides. Example: an 800×600
    // viewport gives 776×576; a 210×297 mm page at 3.78 pixels per mm is 794×1123 pixels at 1.0,
    // so WholePage picks min(0.98, 0.51) = 0.51.
    const QSize room = viewport()->size() - QSize(2 * kMargin, 2 * kMargin);
    const double before = m_zoom;
    if (m_mode == ZoomMode::WholePage)
        m_zoom = qMin(room.width() / (w * pixelsPerMm()), room.height() / (h * pixelsPerMm()));
    else if (m_mode == ZoomMode::PageWidth)
        m_zoom = room.width() / (w * pixelsPerMm());
    // In Factor mode the stored factor is kept and only clamped.
    m_zoom = qBound(kMinZoom, m_zoom, kMaxZoom);
    const double dots = pixelsPerMm() * m_zoom;
    // The canvas is the page at that zoom plus the border on every side.
    m_canvas->resize(int(w * dots) + 2 * kMargin, int(h * dots) + 2 * kMargin);
    m_canvas->update();
    // zoomChanged is emitted only when the factor really moved, so refits on resize do not signal
    // when nothing changed.
    if (!qFuzzyCompare(before, m_zoom))
        Q_EMIT zoomChanged(m_zoom);
}

void PreviewPageView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // Only the fitting modes depend on the viewport size.
    if (m_mode != ZoomMode::Factor)
        relayout();
}

void PreviewPageView::wheelEvent(QWheelEvent* event)
{
    // Four times the wheel's step: a notch moves a good part of the page.
    QScrollBar* bar = verticalScrollBar();
    // angleDelta is in eighths of a degree; a usual notch of 120 scrolls 4 × 120 / 8 = 60 pixels,
    // up for positive deltas.
    bar->setValue(bar->value() - 4 * event->angleDelta().y() / 8);
    event->accept();
}

} // namespace velmora::reports::ui
