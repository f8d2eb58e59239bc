#pragma once
// Text objects whose value is formatted text (a line description written in rich
// text): laid out once as a document at a fixed 72 dpi, so the height the engine
// measures for stretching is the height every device paints, whatever its resolution.

#include "reports/report_template.h"

#include <QRectF>
#include <QString>

class QPainter;

namespace velmora::reports {

// Height in millimetres of `html` laid out `widthMm` wide, in `font` where the text
// names none of its own.
double richTextHeight(const QString& html, const FontSpec& font, double widthMm);

// Paints `html` into `targetMm` on a device with `pxPerMmX` and `pxPerMmY` pixels per
// millimetre, clipped to the target.
void paintRichText(QPainter& painter, const QString& html, const FontSpec& font, const QRectF& targetMm, double pxPerMmX,
                   double pxPerMmY);

} // namespace velmora::reports
