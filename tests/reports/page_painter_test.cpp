// Texts painted where the engine placed them: on a 96 dpi screen at any zoom, on a
// 1200 dpi page, a painted line is as wide as measured, so neighbours laid out side
// by side never run into each other; and the fonts templates name are measured with
// their own widths.

#include "reports/page_painter.h"
#include "reports/text_measure.h"
#include "tests/reports/report_test_support.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace velmora::reports;

namespace {

Primitive text(const QString& s, HAlign align, const QRectF& rect)
{
    Primitive p;
    p.kind = PrimitiveKind::Text;
    p.rect = rect;
    p.text = s;
    p.font.size = 9.5;
    p.font.bold = true;
    p.align = align;
    p.padding = 0.6;
    const MeasuredText m = measureText(s, p.font, rect.width() - 2 * p.padding, false);
    p.lines = m.lines;
    p.lineHeight = m.lineHeight;
    p.ascent = m.ascent;
    return p;
}

// Leftmost and rightmost inked columns of an image, in pixels (-1 when blank).
std::pair<int, int> inkColumns(const QImage& image)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST(PagePainter, PaintedTextIsAsWideAsMeasuredAtEveryZoom)
{
    const QString name = QStringLiteral("Soluciones Ofimáticas del Tajo, S.L.");
    const PreparedPage page{210, 40,
                            {text(name, HAlign::Left, QRectF(10, 5, 100, 6)), text(name, HAlign::Right, QRectF(10, 20, 100, 6))}};
    const std::vector<PaintedLine> left = paintedLines(page.items[0]), right = paintedLines(page.items[1]);
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_NEAR(left[0].rect.left(), 10.6, 1e-9);
    EXPECT_NEAR(right[0].rect.right(), 109.4, 1e-9);
    EXPECT_NEAR(left[0].rect.width(), textWidth(name, page.items[0].font), 1e-9);

    // A screen of 96 dpi shown whole-page, at 100 % and enlarged; then a printer's page.
    const struct {
        int dpi;
        double zoom;
    } devices[] = {{96, 0.45}, {96, 0.7}, {96, 1.0}, {96, 2.0}, {600, 1.0}};
    for (const auto& d : devices) {
        SCOPED_TRACE(testing::Message() << d.dpi << " dpi, zoom " << d.zoom);
        const double dots = d.dpi / 25.4 * d.zoom;
        for (size_t i = 0; i < page.items.size(); ++i) {
            QImage image(int(page.width * dots) + 1, int(page.height * dots) + 1, QImage::Format_RGB32);
            image.setDotsPerMeterX(qRound(d.dpi / 0.0254));
            image.setDotsPerMeterY(qRound(d.dpi / 0.0254));
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                paintPage(painter, PreparedPage{page.width, page.height, {page.items[i]}}, dots, dots);
            }
            const auto [first, last] = inkColumns(image);
            const QRectF expected = (i == 0 ? left : right)[0].rect;
            // Glyphs sit within their advances, give or take a side bearing and a pixel.
            const double slack = 0.4 * dots + 1.5;
            EXPECT_NEAR(first, expected.left() * dots, slack);
            EXPECT_NEAR(last, expected.right() * dots, slack);
        }
    }
}

// Templates made for the fonts of Windows keep their widths: the fonts standing in for
// them have the same advances (a wider substitute would push texts into each other).
TEST(TextMeasure, WindowsFontsHaveTheirOwnWidths)
{
    const struct {
        const char* family;
        double width; // mm of "Hello" at 10 pt, from the fonts' published advances
    } fonts[] = {{"Arial", 2278 * 0.01 * 25.4 / 72}, {"Times New Roman", 2222 * 0.01 * 25.4 / 72}, {"Courier New", 3000 * 0.01 * 25.4 / 72}};
    for (const auto& f : fonts) {
        FontSpec font;
        font.family = QString::fromLatin1(f.family);
        font.size = 10;
        EXPECT_NEAR(textWidth(QStringLiteral("Hello"), font), f.width, 0.03) << f.family;
    }
}

} // namespace
