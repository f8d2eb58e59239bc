#include "reports/page_painter.h"

#include "reports/rich_text_layout.h"
#include "reports/text_measure.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

namespace velmora::reports {
namespace {

struct Scale {
    double x, y;
    QRectF rect(const QRectF& mm) const { return QRectF(mm.left() * x, mm.top() * y, mm.width() * x, mm.height() * y); }
    QPointF point(const QPointF& mm) const { return QPointF(mm.x() * x, mm.y() * y); }
};

QPen pen(const QColor& color, double widthMm, const Scale& s)
{
    QPen p(color);
    p.setWidthF(std::max(0.5, widthMm * s.x));
    p.setCapStyle(Qt::FlatCap);
    return p;
}

void paintFrame(QPainter& painter, const Primitive& p, const Scale& s)
{
    const QRectF r = s.rect(p.rect);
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
    if (p.lines.isEmpty())
        return;
    const QFont font(makeFont(p.font), painter.device());
    painter.setFont(font);
    painter.setPen(p.font.color);
    const QFontMetricsF fm(font, painter.device());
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
        const QString& line = p.lines[i];
        const double baseline = (top + i * p.lineHeight + p.ascent) * s.y;
        const double w = fm.horizontalAdvance(line);
        double x = left * s.x;
        if (p.align == HAlign::Right)
            x = (left + width) * s.x - w;
        else if (p.align == HAlign::Center)
            x = (left + width / 2) * s.x - w / 2;
        else if (p.align == HAlign::Justify && i + 1 < p.lines.size() && line.count(QLatin1Char(' ')) > 0) {
            // Spread the spare width over the spaces of every line but the last.
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            double used = 0;
            for (const QString& w2 : words)
                used += fm.horizontalAdvance(w2);
            const double gap = words.size() > 1 ? (width * s.x - used) / (words.size() - 1) : 0;
            double wx = x;
            for (const QString& w2 : words) {
                painter.drawText(QPointF(wx, baseline), w2);
                wx += fm.horizontalAdvance(w2) + gap;
            }
            continue;
        }
        painter.drawText(QPointF(x, baseline), line);
    }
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
            target = QRectF(r.left(), r.top() + (r.height() - size.height()) / 2, size.width(), size.height());
        }
        painter.drawImage(target, p.image);
    }
    Primitive frameOnly = p;
    frameOnly.fill = QColor();
    paintFrame(painter, frameOnly, s);
}

} // namespace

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
