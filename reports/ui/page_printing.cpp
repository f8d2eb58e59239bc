/*
 * Prints a range of prepared report pages on a QPrinter, giving each page its own paper size and
 * orientation and painting it through paintPage in printer dots.
 */
#include "reports/ui/page_printing.h"

#include "data/localization/shown_text.h"
#include "reports/page_painter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace velmora::reports::ui {

Status printPreparedPages(QPrinter& printer, const PreparedReport& pages, int from, int to)
{
    // The range is clamped to the report: from 0 and to 9 on a 5-page report prints pages 1 to 5,
    // and an empty report returns success before any painting starts.
    from = qMax(1, from);
    to = qMin(to, pages.pageCount());
    if (from > to)
        return Status::success();
    // A page wider than tall gets landscape with its sides swapped, so a 297 x 210 mm page becomes
    // a 210 x 297 paper size turned landscape.
    const auto layoutFor = [](const PreparedPage& p) {
        const bool landscape = p.width > p.height;
        const QPageSize size(QSizeF(landscape ? p.height : p.width, landscape ? p.width : p.height), QPageSize::Millimeter);
        return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    };
    printer.setFullPage(true);
    // The first page's layout is set before begin, which opens the first sheet; later pages set
    // theirs before newPage.
    printer.setPageLayout(layoutFor(pages.pages[size_t(from - 1)]));
    QPainter painter;
    if (!painter.begin(&printer))
        return Error(VTEXT("No se puede imprimir."));
    for (int i = from; i <= to; ++i) {
        const PreparedPage& page = pages.pages[size_t(i - 1)];
        if (i > from) {
            printer.setPageLayout(layoutFor(page));
            printer.newPage();
        }
        // Millimetres to dots: at 600 dpi, 600 / 25.4 gives about 23.6 dots per mm.
        const double dotsX = printer.logicalDpiX() / 25.4, dotsY = printer.logicalDpiY() / 25.4;
        painter.save();
        // Printers cannot print on their hardware margins: the page keeps its place on the paper.
        const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
        const QRectF pageRect = printer.pageRect(QPrinter::DevicePixel);
        painter.translate(paper.left() - pageRect.left(), paper.top() - pageRect.top());
        paintPage(painter, page, dotsX, dotsY);
        painter.restore();
    }
    painter.end();
    return Status::success();
}

} // namespace velmora::reports::ui
