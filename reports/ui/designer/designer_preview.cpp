/*
 * Shows a prepared report's pages one under another at paper size on screen. PagesView turns
 * millimetres into pixels from the screen's logical DPI, sizes itself to hold every page with a
 * gap between and around them, and paints each page as a white sheet whose contents are drawn by
 * paintPage. DesignerPreviewDialog places that view in a horizontally centred scroll area, with
 * the page count and a close button below it.
 */
#include "reports/ui/designer/designer_preview.h"

#include "data/localization/shown_text.h"
#include "reports/page_painter.h"
#include "reports/ui/designer/designer_environment.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace velmora::reports::ui {
namespace {

constexpr double kGap = 12; // pixels between and around pages

} // namespace

PagesView::PagesView(PreparedReport pages, QWidget* parent) : QWidget(parent), m_pages(std::move(pages))
{
    // The window background is filled with a fixed colour, which shows in the gaps between and
    // around the white sheets.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x9a, 0xa3, 0xad));
    setPalette(pal);
    // The widget is resized to its hint straight away, because a QScrollArea that doesn't resize
    // its widget shows that widget at its current size.
    resize(sizeHint());
}

double PagesView::scale() const
{
    // Pixels per millimetre are the logical dots per inch over 25.4 mm per inch. At 96 dpi this is
    // about 3.78, so a 210 mm wide page is about 794 pixels wide.
    return logicalDpiX() / 25.4;
}

QSize PagesView::sizeHint() const
{
    // The width is the widest page plus a gap on each side. The height starts with the top gap and
    // adds each page plus the gap under it. For two 297 mm pages at 96 dpi: 12 + 2 × (1122.5 + 12)
    // = 2281 pixels.
    double w = 0, h = kGap;
    for (const PreparedPage& p : m_pages.pages) {
        w = std::max(w, p.width * scale());
        h += p.height * scale() + kGap;
    }
    return QSize(int(std::ceil(w + 2 * kGap)), int(std::ceil(h)));
}

void PagesView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double s = scale();
    double y = kGap;
    for (const PreparedPage& p : m_pages.pages) {
        const QRectF paper(kGap, y, p.width * s, p.height * s);
        painter.fillRect(paper, Qt::white);
        painter.save();
        // The painter is moved to the sheet's corner so paintPage draws in page coordinates scaled
        // by s on both axes. save and restore stop the translation from adding up over the pages.
        painter.translate(paper.topLeft());
        paintPage(painter, p, s, s);
        painter.restore();
        y += paper.height() + kGap;
    }
}

DesignerPreviewDialog::DesignerPreviewDialog(PreparedReport pages, QWidget* parent) : QDialog(parent)
{
    const DesignerEnvironment& env = designerEnvironment();
    setWindowTitle(env.tr(VTEXT("Vista preliminar")));
    resize(900, 800);
    // The count is read before pages is moved into the view.
    const int count = pages.pageCount();
    m_view = new PagesView(std::move(pages));
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_view);
    scroll->setAlignment(Qt::AlignHCenter);
    auto* status = new QLabel(env.tr(VTEXT("Páginas: %1")).arg(count), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(env.tr(VTEXT("Cerrar")));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status, 1);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
}

} // namespace velmora::reports::ui
