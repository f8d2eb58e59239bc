#pragma once
// A simple bar or line chart laid out as primitives: axis, value scale with round
// steps, one bar or point per record, category labels under the axis.

#include "reports/page_model.h"
#include "reports/report_template.h"

#include <vector>

namespace velmora::reports {

struct ChartPoint {
    QString label;
    double value = 0;
};

// Positions relative to the band, inside the object's rectangle.
std::vector<Primitive> layoutChart(const ReportObject& chart, const std::vector<ChartPoint>& points);

// The step of the value scale: 1, 2 or 5 times a power of ten, about `ticks` steps.
double niceStep(double range, int ticks);

} // namespace velmora::reports
