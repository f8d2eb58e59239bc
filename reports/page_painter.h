#pragma once
// Drawing prepared pages with QPainter on any device (screen, printer, PDF, image,
// SVG). Coordinates are the page model's millimetres scaled to the device.

#include "reports/page_model.h"

#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace velmora::reports {

// Paints `page` with its top-left corner at the painter's origin; `dotsPerMm` is the
// device's resolution (pixels per millimetre), in x and y.
void paintPage(QPainter& painter, const PreparedPage& page, double dotsPerMmX, double dotsPerMmY);

// Where the lines of a plain text primitive are painted, in millimetres on the page:
// each line's box from its aligned left edge, as wide as measured (a justified line
// spans its box), one line height tall. Rich texts are painted inside their box.
struct PaintedLine {
    QString text;
    QRectF rect;
    double baseline = 0;
    bool justified = false;
};
std::vector<PaintedLine> paintedLines(const Primitive& text);

} // namespace velmora::reports
