/*
 * Renders prepared pages with QPainter. paintPage walks a page's primitives in order and
 * dispatches each to frame, text, line or image drawing. All of them go through a Scale that turns
 * millimetres into device units. Plain text placement is computed in millimetres by paintedLines,
 * so the painter and any other caller share the same line boxes; rich text goes to the rich text
 * layout instead. Painter state is saved and restored around each text and around the whole page.
 */
#include "reports/page_painter.h"

#include "reports/rich_text_layout.h"
#include "reports/text_measure.h"

#include <QPaintDevice>
#include <QPainter>

namespace velmora::reports {
namespace {

// Multiplies millimetre values by the device's dots per millimetre, separately for x and y.
struct Scale {
    double x, y;
    QRectF rect(const QRectF& mm) const { return QRectF(mm.left() * x, mm.top() * y, mm.width() * x, mm.height() * y); }
    QPointF point(const QPointF& mm) const { return QPointF(mm.x() * x, mm.y() * y); }
};

QPen pen(const QColor& color, double widthMm, const Scale& s)
{
    QPen p(color);
    // The width is scaled by x only and kept at no less than half a device unit, so a hairline
    // frame never shrinks below that on coarse devices.
    p.setWidthF(std::max(0.5, widthMm * s.x));
    p.setCapStyle(Qt::FlatCap);
    return p;
}

void paintFrame(QPainter& painter, const Primitive& p, const Scale& s)
{
    const QRectF r = s.rect(p.rect);
    // The fill goes down first so the border lines are drawn on top of it.
    if (p.fill.isValid())
        painter.fillRect(r, p.fill);
    if (!p.frame.any())
        return;
    painter.setPen(pen(p.frame.color, p.frame.width, s));
    if (p.frame.left) painter.drawLine(r.topLeft(), r.bottomLeft());
    if (p.frame.top) painter.drawLine(r.topLeft(), r.topRight());
    if (p.frame.right) painter.drawLine(r.topRight(), r.bottomRight());
    if (p.frame.bottom) painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void paintText(QPainter& painter, const Primitive& p, const Scale& s)
{
    paintFrame(painter, p, s);
    if (!p.richHtml.isEmpty()) {
        paintRichText(painter, p.richHtml, p.font, p.rect.adjusted(p.padding, p.padding, -p.padding, -p.padding), s.x,
                      s.y);
        return;
    }
    const std::vector<PaintedLine> lines = paintedLines(p);
    if (lines.empty())
        return;
    // Drawn in measuring dots scaled to the device: a line takes on screen, at any zoom,
    // and on paper the width the engine measured when it broke and placed it.
    const double unit = measureDotsPerMm();
    painter.save();
    // After this scale one painter unit is one measuring dot, which is why every millimetre
    // position below is multiplied by unit.
    painter.scale(s.x / unit, s.y / unit);
    painter.setFont(measuringFont(p.font, painter.device()));
    painter.setPen(p.font.color);
    for (const PaintedLine& line : lines) {
        const double baseline = line.baseline * unit;
        if (!line.justified) {
            painter.drawText(QPointF(line.rect.left() * unit, baseline), line.text);
            continue;
        }
        // The spare width spread over the gaps between words.
        const QStringList words = line.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        double used = 0;
        for (const QString& w : words)
            used += textWidth(w, p.font);
        // Example: a 60 mm line box holding three words that measure 40 mm in all gives (60 − 40)
        // / 2 = 10 mm per gap; a single word gets no gap.
        const double gap = words.size() > 1 ? (line.rect.width() - used) / (words.size() - 1) : 0;
        double x = line.rect.left();
        for (const QString& w : words) {
            painter.drawText(QPointF(x * unit, baseline), w);
            x += textWidth(w, p.font) + gap;
        }
    }
    painter.restore();
}

void paintImage(QPainter& painter, const Primitive& p, const Scale& s)
{
    const QRectF r = s.rect(p.rect);
    if (p.fill.isValid())
        painter.fillRect(r, p.fill);
    if (!p.image.isNull()) {
        QRectF target = r;
        if (p.keepAspect) {
            const QSizeF size = QSizeF(p.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
            // The fitted image is centred vertically but stays at the box's left edge.
            target = QRectF(r.left(), r.top() + (r.height() - size.height()) / 2, size.width(), size.height());
        }
        painter.drawImage(target, p.image);
    }
    // The fill is already under the image, so only a copy without fill is framed; otherwise the
    // fill would be painted over the image.
    Primitive frameOnly = p;
    frameOnly.fill = QColor();
    paintFrame(painter, frameOnly, s);
}

} // namespace

std::vector<PaintedLine> paintedLines(const Primitive& p)
{
    std::vector<PaintedLine> out;
    if (p.kind != PrimitiveKind::Text || !p.richHtml.isEmpty())
        return out;
    // Alignment uses the whole block of lines; e.g. 3 lines of 5 mm in a 25 mm box with 1 mm
    // padding, centred, start at top + 1 + (23 − 15) / 2 = top + 5.
    const double textHeight = p.lines.size() * p.lineHeight;
    const double inner = p.rect.height() - 2 * p.padding;
    double top = p.rect.top() + p.padding;
    if (p.valign == VAlign::Center)
        top += (inner - textHeight) / 2;
    else if (p.valign == VAlign::Bottom)
        top += inner - textHeight;
    const double left = p.rect.left() + p.padding;
    const double width = p.rect.width() - 2 * p.padding;
    for (qsizetype i = 0; i < p.lines.size(); ++i) {
        PaintedLine line;
        line.text = p.lines[i];
        // An empty line produces no box but still takes its slot, because lineTop is derived from
        // the index i.
        if (line.text.isEmpty())
            continue;
        const double lineTop = top + i * p.lineHeight;
        line.baseline = lineTop + p.ascent;
        const double w = textWidth(line.text, p.font);
        double x = left;
        if (p.align == HAlign::Right)
            x = left + width - w;
        else if (p.align == HAlign::Center)
            x = left + (width - w) / 2;
        // Only lines containing a space, and never the last line, are justified; such a line's box
        // is the full inner width instead of its measured width.
        line.justified = p.align == HAlign::Justify && i + 1 < p.lines.size() && line.text.count(QLatin1Char(' ')) > 0;
        line.rect = QRectF(x, lineTop, line.justified ? width : w, p.lineHeight);
        out.push_back(std::move(line));
    }
    return out;
}

void paintPage(QPainter& painter, const PreparedPage& page, double dotsPerMmX, double dotsPerMmY)
{
    const Scale s{dotsPerMmX, dotsPerMmY};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const Primitive& p : page.items) {
        switch (p.kind) {
        case PrimitiveKind::Text:
            paintText(painter, p, s);
            break;
        case PrimitiveKind::Rect:
            paintFrame(painter, p, s);
            break;
        case PrimitiveKind::Line:
            painter.setPen(pen(p.lineColor, p.lineWidth, s));
            painter.drawLine(s.point(p.rect.topLeft()), s.point(p.rect.bottomRight()));
            break;
        case PrimitiveKind::Image:
            paintImage(painter, p, s);
            break;
        }
    }
    painter.restore();
}

} // namespace velmora::reports
