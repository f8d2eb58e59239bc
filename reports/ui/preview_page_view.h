#pragma once
// The preview's page area: one prepared page at a time, painted by the report painter
// at the zoom in force, inside a scroll area. Zoom is a factor (1.0 is the paper's
// real size on screen) or one of the fitting modes, which follow the window's size.

#include "reports/page_model.h"

#include <QRectF>
#include <QScrollArea>

namespace velmora::reports::ui {

class PreviewPageCanvas;

enum class ZoomMode { Factor, WholePage, PageWidth };

class PreviewPageView : public QScrollArea {
    Q_OBJECT
public:
    explicit PreviewPageView(QWidget* parent = nullptr);

    void setReport(const PreparedReport* report); // not owned; null shows nothing
    const PreparedReport* report() const { return m_report; }

    int pageCount() const { return m_report ? m_report->pageCount() : 0; }
    int currentPage() const { return m_page; } // 0-based
    void setCurrentPage(int page);

    double zoom() const { return m_zoom; } // the factor in force, also in the fitting modes
    ZoomMode zoomMode() const { return m_mode; }
    void setZoom(double factor);
    void setZoomMode(ZoomMode mode);

    // A rectangle of the current page (mm) drawn as found text.
    void setHighlight(const QRectF& rectMm);

    // Screen pixels per millimetre at zoom 1.0.
    double pixelsPerMm() const;

Q_SIGNALS:
    void pageChanged(int page);
    void zoomChanged(double factor);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void relayout();
    const PreparedPage* page() const;

    friend class PreviewPageCanvas;
    PreviewPageCanvas* m_canvas = nullptr;
    const PreparedReport* m_report = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
    ZoomMode m_mode = ZoomMode::WholePage;
    QRectF m_highlight;
};

} // namespace velmora::reports::ui
