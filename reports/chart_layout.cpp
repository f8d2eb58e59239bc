/*
 * Turns a chart object and its points into drawing primitives inside the object's box: an optional
 * frame, an optional bold centred title, grid lines and scale labels on round steps from niceStep,
 * a darker zero axis, then one bar or one linked dot per point with its category label beneath.
 * Each primitive carries the object's name. The value range always takes in zero, and the plot
 * area is shrunk to leave room for the scale column and the label row.
 */
#include "reports/chart_layout.h"

#include "reports/text_measure.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace velmora::reports {

double niceStep(double range, int ticks)
{
    // The negated comparison also sends a NaN range to the fallback step of 1, like a zero or
    // negative range or a non-positive tick count.
    if (!(range > 0) || ticks <= 0)
        return 1;
    const double raw = range / ticks;
    // Splits the raw step into a power of ten and a mantissa in [1,10), which is then rounded up
    // to 1, 2, 5 or 10. Example: range 17 with 5 ticks gives raw 3.4, magnitude 1, mantissa 3.4,
    // so the step is 5.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double r = raw / magnitude;
    const double nice = r <= 1 ? 1 : r <= 2 ? 2 : r <= 5 ? 5 : 10;
    return nice * magnitude;
}

namespace {

Primitive textAt(const QRectF& rect, const QString& text, const FontSpec& font, HAlign align, const QString& name)
{
    Primitive p;
    p.kind = PrimitiveKind::Text;
    p.rect = rect;
    p.text = text;
    const MeasuredText m = measureText(text, font, rect.width(), false);
    p.lines = m.lines;
    p.lineHeight = m.lineHeight;
    p.ascent = m.ascent;
    p.font = font;
    p.align = align;
    p.valign = VAlign::Center;
    p.objectName = name;
    return p;
}

Primitive lineAt(QPointF a, QPointF b, const QColor& color, double width, const QString& name)
{
    Primitive p;
    p.kind = PrimitiveKind::Line;
    p.rect = QRectF(a, b);
    p.lineColor = color;
    p.lineWidth = width;
    p.objectName = name;
    return p;
}

QString scaleText(double v)
{
    // Shows one decimal only for non-whole values below 10 in magnitude, so 0.5 prints as "0,5"
    // with a Spanish decimal comma, while 2 and 25 print with no decimals.
    return QLocale(QLocale::Spanish, QLocale::Spain).toString(v, 'f', std::abs(v) < 10 && v != std::floor(v) ? 1 : 0);
}

} // namespace

std::vector<Primitive> layoutChart(const ReportObject& o, const std::vector<ChartPoint>& points)
{
    std::vector<Primitive> out;
    const QRectF box(o.left, o.top, o.width, o.height);
    // A background primitive is emitted only when some frame side is set or a fill colour is
    // valid.
    if (o.frame.any() || o.fill.isValid()) {
        Primitive frame;
        frame.kind = PrimitiveKind::Rect;
        frame.rect = box;
        frame.frame = o.frame;
        frame.fill = o.fill;
        frame.objectName = o.name;
        out.push_back(frame);
    }
    FontSpec small = o.font;
    // Scale and category labels use a font one point smaller than the object's, but never below 5
    // points.
    small.size = std::max(5.0, o.font.size - 1);
    // The height of one line of small text, taken from a single digit, sizes the scale labels and
    // the category row under the plot.
    const double lineH = measureText(QStringLiteral("0"), small, 100, false).lineHeight;
    double top = box.top() + 2;
    if (!o.title.isEmpty()) {
        FontSpec titleFont = o.font;
        titleFont.bold = true;
        const double h = measureText(o.title, titleFont, box.width(), false).lineHeight;
        out.push_back(textAt(QRectF(box.left(), top, box.width(), h), o.title, titleFont, HAlign::Center, o.name));
        top += h + 1;
    }
    // Starting both bounds at 0 keeps zero inside the range, so bars always grow from a visible
    // zero line even when every value is positive.
    double lo = 0, hi = 0;
    for (const ChartPoint& p : points) {
        lo = std::min(lo, p.value);
        hi = std::max(hi, p.value);
    }
    // An empty or all-zero series would give a zero range and divide by zero in yOf, so the range
    // is forced to one unit.
    if (hi - lo <= 0)
        hi = lo + 1;
    const double step = niceStep(hi - lo, 5);
    // Bounds snap outward to whole steps. Example: values up to 17 with step 5 give lo 0 and hi
    // 20, and grid lines at 0, 5, 10, 15 and 20.
    lo = std::floor(lo / step) * step;
    hi = std::ceil(hi / step) * step;
    const double axisLabelW = 16;
    // The plot starts after a 16-unit column for scale labels and ends above one small-text line
    // plus a 2-unit gap for category labels.
    const QRectF plot(box.left() + axisLabelW + 1, top, box.width() - axisLabelW - 3, box.bottom() - top - lineH - 2);
    // A box too small for a plot keeps only the frame and title already emitted.
    if (plot.width() <= 1 || plot.height() <= 1)
        return out;
    // Maps lo to the plot's bottom edge and hi to its top edge.
    const auto yOf = [&](double v) { return plot.bottom() - (v - lo) / (hi - lo) * plot.height(); };
    const QColor grid(0xd0, 0xd0, 0xd0);
    // The half-step slack stops accumulated floating-point error from dropping the top grid line.
    for (double v = lo; v <= hi + step / 2; v += step) {
        const double y = yOf(v);
        out.push_back(lineAt(QPointF(plot.left(), y), QPointF(plot.right(), y), grid, 0.1, o.name));
        out.push_back(textAt(QRectF(box.left(), y - lineH / 2, axisLabelW, lineH), scaleText(v), small, HAlign::Right, o.name));
    }
    out.push_back(lineAt(QPointF(plot.left(), yOf(0)), QPointF(plot.right(), yOf(0)), Qt::black, 0.25, o.name));
    if (points.empty())
        return out;
    // Each point gets an equal slot across the plot width and is centred at (i + 0.5) slots.
    const double slot = plot.width() / double(points.size());
    const QColor series(0x2b, 0x5c, 0x8a);
    QPointF previous;
    for (size_t i = 0; i < points.size(); ++i) {
        const double cx = plot.left() + slot * (double(i) + 0.5);
        const double y = yOf(points[i].value);
        // Only the kind "line" draws dots joined by segments; any other kind value draws bars.
        if (o.chartKind == QLatin1String("line")) {
            const QPointF pt(cx, y);
            // The first point has no predecessor, so segments start from the second point.
            if (i > 0)
                out.push_back(lineAt(previous, pt, series, 0.5, o.name));
            Primitive dot;
            dot.kind = PrimitiveKind::Rect;
            dot.rect = QRectF(cx - 0.7, y - 0.7, 1.4, 1.4);
            dot.fill = series;
            dot.objectName = o.name;
            out.push_back(dot);
            previous = pt;
        } else {
            Primitive barRect;
            barRect.kind = PrimitiveKind::Rect;
            const double zero = yOf(0);
            // Bars span 70% of the slot, from the zero line to the value, so negative values hang
            // below the axis.
            barRect.rect = QRectF(QPointF(cx - slot * 0.35, std::min(y, zero)), QPointF(cx + slot * 0.35, std::max(y, zero)));
            barRect.fill = series;
            barRect.objectName = o.name;
            out.push_back(barRect);
        }
        out.push_back(textAt(QRectF(cx - slot / 2, plot.bottom() + 1, slot, lineH), points[i].label, small,
                             HAlign::Center, o.name));
    }
    return out;
}

} // namespace velmora::reports
