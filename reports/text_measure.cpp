/*
 * Turns a FontSpec into an unhinted, kerned QFont and measures text on a fixed 1200 dpi image,
 * giving every result in millimetres. measureText splits the text into paragraphs at line ends.
 * When wrapping is on, QTextLayout then breaks each paragraph at the requested width, converted to
 * device pixels. measuringFont rescales the point size so that a painter on another device draws
 * the same pixel widths the measuring image gave.
 */
#include "reports/text_measure.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QTextLayout>

namespace velmora::reports {
namespace {

constexpr double kDpi = 1200.0;
// One measuring pixel is 25.4 / 1200 ≈ 0.02117 mm, so multiplying a pixel count by this gives
// millimetres.
constexpr double kMmPerPx = 25.4 / kDpi;

// The device the engine measures on: a 1200 dpi image (the PDF writer's resolution).
QPaintDevice* measureDevice()
{
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        // Dots per metre: 1200 / 0.0254 ≈ 47244.09, plus 0.5 and truncated to 47244.
        const int dpm = int(kDpi / 0.0254 + 0.5);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return &device;
}

} // namespace

QFont makeFont(const FontSpec& font)
{
    QFont f(font.family);
    f.setPointSizeF(font.size);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

double measureDotsPerMm() { return 1.0 / kMmPerPx; }

QFont measuringFont(const FontSpec& font, const QPaintDevice* device)
{
    QFont f = makeFont(font);
    // A painter turns points into pixels at its device's resolution: ask for the size
    // that gives as many pixels as the measuring device gives.
    const int deviceDpi = device ? device->logicalDpiY() : 0;
    // For example, a 96 dpi device gets a 10 pt font asked for at 10 × 1200 / 96 = 125 pt; a null
    // device or one reporting no resolution keeps the plain size.
    if (deviceDpi > 0)
        f.setPointSizeF(font.size * kDpi / deviceDpi);
    return f;
}

double textWidth(const QString& text, const FontSpec& font)
{
    const QFontMetricsF fm(makeFont(font), measureDevice());
    return fm.horizontalAdvance(text) * kMmPerPx;
}

MeasuredText measureText(const QString& text, const FontSpec& font, double width, bool wrap)
{
    const QFont f = makeFont(font);
    const QFontMetricsF fm(f, measureDevice());
    MeasuredText out;
    out.lineHeight = fm.lineSpacing() * kMmPerPx;
    out.ascent = fm.ascent() * kMmPerPx;
    QString normalized = text;
    // "\r\n" is replaced before lone '\r', so that a Windows line end gives one break and not two.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Empty text has no lines and so a zero height(), but lineHeight and ascent are already filled
    // in.
    if (normalized.isEmpty())
        return out;
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    // Example: 50 mm becomes 50 / 0.02117 ≈ 2362 px; the floor of one pixel keeps a zero or
    // negative width from reaching the layout.
    const double widthPx = std::max(1.0, width / kMmPerPx);
    for (const QString& para : paragraphs) {
        // An empty paragraph still adds one line, so blank lines keep their height in height().
        if (!wrap || para.isEmpty()) {
            out.lines << para;
            continue;
        }
        QTextLayout layout(para, f, measureDevice());
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(widthPx);
            // Each line is cut from the paragraph by the layout's start and length, and the spaces
            // at its ends are trimmed.
            out.lines << para.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return out;
}

} // namespace velmora::reports
