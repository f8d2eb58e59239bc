#pragma once
// Measuring and breaking text in millimetres, at a fixed resolution and without
// hinting, so that a page breaks its lines the same way on screen, paper and PDF.

#include "reports/report_template.h"

#include <QFont>
#include <QStringList>

class QPaintDevice;

namespace velmora::reports {

QFont makeFont(const FontSpec& font);

struct MeasuredText {
    QStringList lines;
    double lineHeight = 0; // mm
    double ascent = 0;     // mm
    double height() const { return lines.size() * lineHeight; }
};

// Lines of `text` within `width` mm (no breaking when wrap is false; "\n" always breaks).
MeasuredText measureText(const QString& text, const FontSpec& font, double width, bool wrap);
double textWidth(const QString& text, const FontSpec& font); // mm

// Dots per millimetre of the device texts are measured on.
double measureDotsPerMm();
// The font that, set on a painter of `device` scaled so that one unit is one measuring
// dot, draws every line exactly as wide as measureText() measured it, whatever the
// device's own resolution or the zoom of a preview.
QFont measuringFont(const FontSpec& font, const QPaintDevice* device);

} // namespace velmora::reports
