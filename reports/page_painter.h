#pragma once
// Drawing prepared pages with QPainter on any device (screen, printer, PDF, image,
// SVG). Coordinates are the page model's millimetres scaled to the device.

#include "reports/page_model.h"

class QPainter;

namespace velmora::reports {

// Paints `page` with its top-left corner at the painter's origin; `dotsPerMm` is the
// device's resolution (pixels per millimetre), in x and y.
void paintPage(QPainter& painter, const PreparedPage& page, double dotsPerMmX, double dotsPerMmY);

} // namespace velmora::reports
