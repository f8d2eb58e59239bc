#pragma once
// Measuring and breaking text in millimetres, at a fixed resolution and without
// hinting, so that a page breaks its lines the same way on screen, paper and PDF.

#include "reports/report_template.h"

#include <QFont>
#include <QStringList>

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

} // namespace velmora::reports
