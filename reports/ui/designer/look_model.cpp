/*
 * Turns one report object into the drawing primitives the designer paints, using the object's own
 * settings in place of data. designPrimitives switches on the object kind. Texts go through
 * textPrimitive, which measures the lines against the width inside the padding. Barcodes go
 * through barcode, which appends black rectangles and an optional label. Charts are laid out from
 * a fixed four-point sample. Finally, every primitive gets the object's name.
 */
#include "reports/ui/designer/look_model.h"

#include "reports/barcode.h"
#include "reports/chart_layout.h"
#include "reports/report_expressions.h"
#include "reports/text_measure.h"

#include <QDir>
#include <QFileInfo>

namespace velmora::reports::ui {
namespace {

Primitive textPrimitive(const QRectF& rect, const QString& text, const ReportObject& o, HAlign align)
{
    Primitive p;
    p.kind = PrimitiveKind::Text;
    p.rect = rect;
    p.text = text;
    p.font = o.font;
    p.align = align;
    p.valign = o.valign;
    p.padding = o.padding;
    p.objectName = o.name;
    // Padding is removed from both sides before measuring, clamped at zero, so a box narrower than
    // twice its padding still measures.
    const MeasuredText m = measureText(text, o.font, std::max(0.0, rect.width() - 2 * o.padding), o.wordWrap);
    p.lines = m.lines;
    p.lineHeight = m.lineHeight;
    p.ascent = m.ascent;
    return p;
}

void barcode(const ReportObject& o, std::vector<Primitive>& out)
{
    // Expressions and blank text cannot be encoded as written, so a fixed sample is encoded
    // instead. The optional label further down still prints o.text itself.
    const QString text = hasExpressions(o.text) || o.text.trimmed().isEmpty() ? QStringLiteral("12345678") : o.text;
    const auto bar = [&](double x, double y, double w, double h) {
        Primitive p;
        p.kind = PrimitiveKind::Rect;
        p.rect = QRectF(x, y, w, h);
        p.fill = Qt::black;
        out.push_back(std::move(p));
    };
    if (o.barcodeKind == QLatin1String("qr")) {
        Result<QrMatrix> m = qrMatrix(text);
        // A failed encoding or an empty matrix draws nothing at all, not even a placeholder.
        if (!m || m->size == 0)
            return;
        // The module size fits the smaller side with room for two extra modules on each edge. For
        // example, a 30 × 20 object with a 21-module matrix gives 20 / 25 = 0.8 per module, and
        // the matrix is centred. Each square is drawn 0.001 larger, so neighbours overlap
        // slightly.
        const double module = std::min(o.width, o.height) / (m->size + 4);
        const double x0 = o.left + (o.width - module * m->size) / 2;
        const double y0 = o.top + (o.height - module * m->size) / 2;
        for (int y = 0; y < m->size; ++y)
            for (int x = 0; x < m->size; ++x)
                if (m->at(x, y))
                    bar(x0 + x * module, y0 + y * module, module + 0.001, module + 0.001);
        return;
    }
    Result<QVector<int>> widths = code128Widths(text);
    if (!widths)
        return;
    // The 20 extra modules leave 10 empty modules on each side; the first bar starts after the
    // left 10.
    int modules = 20;
    for (int w : *widths)
        modules += w;
    const double module = o.width / modules;
    double textHeight = 0;
    if (o.showText) {
        ReportObject label = o;
        label.wordWrap = false;
        label.padding = 0;
        // The zero-height rectangle is used only to measure the line height. The rectangle is then
        // replaced by a strip at the bottom of the object.
        Primitive t = textPrimitive(QRectF(o.left, o.top, o.width, 0), o.text, label, HAlign::Center);
        textHeight = t.lineHeight;
        t.rect = QRectF(o.left, o.top + o.height - textHeight, o.width, textHeight);
        out.push_back(std::move(t));
    }
    double x = o.left + 10 * module;
    bool dark = true;
    // Widths alternate bar and space, starting with a bar. Each bar fills the height left above
    // the label, never less than 1.
    for (int w : *widths) {
        if (dark)
            bar(x, o.top, w * module, std::max(1.0, o.height - textHeight));
        x += w * module;
        dark = !dark;
    }
}

} // namespace

std::vector<Primitive> designPrimitives(const ReportObject& o, const QString& dataFolder)
{
    std::vector<Primitive> out;
    const QRectF rect(o.left, o.top, o.width, o.height);
    switch (o.kind) {
    case ObjectKind::Text: {
        Primitive p = textPrimitive(rect, o.text, o, o.align);
        p.frame = o.frame;
        p.fill = o.fill;
        out.push_back(std::move(p));
        break;
    }
    case ObjectKind::Rect: {
        Primitive p;
        p.kind = PrimitiveKind::Rect;
        p.rect = rect;
        p.frame = o.frame;
        p.fill = o.fill;
        out.push_back(std::move(p));
        break;
    }
    case ObjectKind::Line: {
        Primitive p;
        p.kind = PrimitiveKind::Line;
        p.rect = rect;
        p.lineColor = o.lineColor;
        p.lineWidth = o.lineWidth;
        out.push_back(std::move(p));
        break;
    }
    case ObjectKind::Picture: {
        Primitive p;
        p.kind = PrimitiveKind::Image;
        p.rect = rect;
        p.keepAspect = o.keepAspect;
        p.frame = o.frame;
        p.fill = o.fill;
        if (!o.file.isEmpty()) {
            // Relative paths resolve against dataFolder. When dataFolder is empty, only absolute
            // paths are loaded.
            const QString path = QDir::isAbsolutePath(o.file) ? o.file : QDir(dataFolder).filePath(o.file);
            if (!dataFolder.isEmpty() || QDir::isAbsolutePath(o.file))
                if (QFileInfo(path).isFile())
                    p.image = QImage(path);
        }
        // Nothing was loaded: draw a tinted box plus a small centred label naming the field, or
        // the file when no field is set.
        if (p.image.isNull()) {
            // No picture to show: a tinted box naming where the picture comes from.
            p.fill = p.fill.isValid() ? p.fill : QColor(0xe8, 0xee, 0xf6);
            out.push_back(p);
            ReportObject label = o;
            label.font.size = 7;
            label.font.color = QColor(0x50, 0x60, 0x78);
            label.valign = VAlign::Center;
            const QString source = !o.field.isEmpty() ? o.field : o.file;
            out.push_back(textPrimitive(rect, source, label, HAlign::Center));
            break;
        }
        out.push_back(std::move(p));
        break;
    }
    case ObjectKind::Barcode:
        barcode(o, out);
        break;
    case ObjectKind::Chart: {
        // Fixed sample values, so a chart shows bars without any dataset.
        const std::vector<ChartPoint> sample{{QStringLiteral("A"), 3}, {QStringLiteral("B"), 5},
                                             {QStringLiteral("C"), 2}, {QStringLiteral("D"), 4}};
        out = layoutChart(o, sample);
        break;
    }
    }
    // Overwrites the name on every primitive, including those returned by layoutChart.
    for (Primitive& p : out)
        p.objectName = o.name;
    return out;
}

} // namespace velmora::reports::ui
