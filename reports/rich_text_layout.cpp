/*
 * Lays out rich text with QTextDocument on a 72-dpi image, so one layout unit is one point, and
 * converts between points and millimetres. richTextHeight and paintRichText both go through
 * layOut, so the height measured for stretching and the painted text come from the same layout.
 * Painting then scales points to the target device's pixels.
 */
#include "reports/rich_text_layout.h"

#include "reports/text_measure.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

namespace velmora::reports {

namespace {

// 72 points per inch over 25.4 mm per inch, about 2.835 points per millimetre.
constexpr double kPointsPerMm = 72.0 / 25.4;

// The device the documents are laid out on: 72 dpi, so one layout unit is one point.
QPaintDevice* layoutDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        // 72 / 0.0254 is about 2834.6 dots per metre, rounded to 2835.
        image.setDotsPerMeterX(qRound(72.0 / 0.0254));
        image.setDotsPerMeterY(qRound(72.0 / 0.0254));
        return image;
    }();
    return &device;
}

void layOut(QTextDocument& document, const QString& html, const FontSpec& font, double widthMm)
{
    document.documentLayout()->setPaintDevice(layoutDevice());
    document.setDocumentMargin(0);
    // The default font is set before setHtml, so any text with no font of its own takes it.
    document.setDefaultFont(makeFont(font));
    document.setHtml(html);
    document.setTextWidth(widthMm * kPointsPerMm);
}

} // namespace

double richTextHeight(const QString& html, const FontSpec& font, double widthMm)
{
    QTextDocument document;
    layOut(document, html, font, widthMm);
    // Points back to millimetres: a layout 28.35 points high measures 10 mm.
    return document.size().height() / kPointsPerMm;
}

void paintRichText(QPainter& painter, const QString& html, const FontSpec& font, const QRectF& targetMm, double pxPerMmX,
                   double pxPerMmY)
{
    QTextDocument document;
    layOut(document, html, font, targetMm.width());
    painter.save();
    painter.translate(targetMm.left() * pxPerMmX, targetMm.top() * pxPerMmY);
    // pxPerMm / kPointsPerMm is pixels per point; a 300-dpi device, about 11.81 px/mm, draws about
    // 4.17 pixels per point.
    painter.scale(pxPerMmX / kPointsPerMm, pxPerMmY / kPointsPerMm);
    // The clip is in points because it applies after the scale above.
    const QRectF clip(0, 0, targetMm.width() * kPointsPerMm, targetMm.height() * kPointsPerMm);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    // Text without a colour of its own takes the object's font colour.
    context.palette.setColor(QPalette::Text, font.color);
    painter.setClipRect(clip, Qt::IntersectClip);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace velmora::reports
