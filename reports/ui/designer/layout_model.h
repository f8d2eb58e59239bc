#pragma once
// Where the designer shows each band: the bands of a template stacked in file order
// down the page, each under a caption strip, inside the page margins; and what lies
// under a point (an object, one of its resize handles, a band's bottom edge, a band).
// Millimetres from the paper's top-left corner.

#include "reports/report_template.h"
#include "reports/ui/designer/geometry_model.h"

#include <QPointF>
#include <QRectF>

#include <vector>

namespace velmora::reports::ui {

struct ObjectRef {
    int band = -1;
    int object = -1;
    bool valid() const { return band >= 0 && object >= 0; }
    bool operator==(const ObjectRef& o) const { return band == o.band && object == o.object; }
};

struct BandSlot {
    int band = -1;
    QRectF caption; // the strip with the band's name above its area
    QRectF area;    // where its objects are, as tall as the band
};

struct DesignLayout {
    static constexpr double kCaptionHeight = 5.0;
    static constexpr double kGap = 1.5;

    double paperWidth = 210;
    double height = 297; // at least the paper's height
    std::vector<BandSlot> slots;

    const BandSlot* slot(int band) const;
    // The band whose caption or area holds `point`; -1 for none.
    int bandAt(QPointF point) const;
    // An object's rectangle on the page, and back: a page point to band coordinates.
    QRectF objectRect(int band, const ReportObject& object) const;
    QPointF toBand(int band, QPointF pagePoint) const;
};

DesignLayout layoutBands(const ReportTemplate& report);

struct Hit {
    ObjectRef object;            // valid when an object (or its handle) was hit
    Handle handle = Handle::None;
    int band = -1;               // the band under the point
    bool bandBottom = false;     // on the bottom edge of the band's area: resizes the band
};

// Handles of the selected objects come first, then objects from the topmost down
// (later objects are painted over earlier ones), then band edges and bands.
Hit hitTest(const ReportTemplate& report, const DesignLayout& layout, QPointF pagePoint,
            const std::vector<ObjectRef>& selected, double handleSize);

} // namespace velmora::reports::ui
