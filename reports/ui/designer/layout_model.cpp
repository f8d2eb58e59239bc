/*
 * Lays out a template's bands for the designer and finds what lies under a page point. layoutBands
 * stacks each band's caption strip and area down the page. slot, bandAt, objectRect and toBand
 * then convert between band indices, band coordinates and page points using that stored list.
 * hitTest combines them to find handles, objects and band edges, in that order. Slot indices are
 * positions in report.bands, so the layout must be rebuilt whenever bands are added, removed or
 * resized.
 */
#include "reports/ui/designer/layout_model.h"

#include <algorithm>
#include <cmath>

namespace velmora::reports::ui {

// Linear search over the slots; returns nullptr when no slot carries that index.
const BandSlot* DesignLayout::slot(int band) const
{
    for (const BandSlot& s : slots)
        if (s.band == band)
            return &s;
    return nullptr;
}

int DesignLayout::bandAt(QPointF point) const
{
    for (const BandSlot& s : slots) {
        // Include the bottom edge: a band of height zero is still reachable there.
        const QRectF all = s.caption.united(s.area).adjusted(0, 0, 0, 0.5);
        if (all.contains(point))
            return s.band;
    }
    return -1;
}

// Object offsets are band-relative. For example, an area top of 31 and an object top of 4 give a
// page top of 35. An unknown band yields an empty rectangle.
QRectF DesignLayout::objectRect(int band, const ReportObject& object) const
{
    const BandSlot* s = slot(band);
    if (!s)
        return {};
    return QRectF(s->area.left() + object.left, s->area.top() + object.top, object.width, object.height);
}

QPointF DesignLayout::toBand(int band, QPointF pagePoint) const
{
    const BandSlot* s = slot(band);
    // With no slot for the band, the point comes back unchanged rather than failing.
    return s ? pagePoint - s->area.topLeft() : pagePoint;
}

DesignLayout layoutBands(const ReportTemplate& report)
{
    DesignLayout out;
    const PageSetup& page = report.page;
    out.paperWidth = page.paperWidth();
    const double width = page.printableWidth();
    // A running cursor: each band takes the caption height, then its own height (negative heights
    // become zero), then the gap. With a top margin of 10 and band heights 20 and 0, the captions
    // start at 10 and 36.5 and the areas at 15 and 41.5.
    double y = page.marginTop;
    for (int i = 0; i < int(report.bands.size()); ++i) {
        BandSlot s;
        s.band = i;
        s.caption = QRectF(page.marginLeft, y, width, DesignLayout::kCaptionHeight);
        y += DesignLayout::kCaptionHeight;
        s.area = QRectF(page.marginLeft, y, width, std::max(0.0, report.bands[size_t(i)].height));
        y += s.area.height() + DesignLayout::kGap;
        out.slots.push_back(s);
    }
    // Bands taller than the paper extend the canvas, but the canvas is never shorter than the
    // paper.
    out.height = std::max(page.paperHeight(), y + page.marginBottom);
    return out;
}

namespace {

bool objectContains(const QRectF& r, const ReportObject& o, QPointF p, double tolerance)
{
    if (o.kind == ObjectKind::Line)
        return distanceToSegment(p, r.topLeft(), r.bottomRight()) <= tolerance;
    return r.normalized().adjusted(-0.01, -0.01, 0.01, 0.01).contains(p);
}

} // namespace

Hit hitTest(const ReportTemplate& report, const DesignLayout& layout, QPointF p, const std::vector<ObjectRef>& selected,
            double handleSize)
{
    Hit hit;
    hit.band = layout.bandAt(p);
    // Resize handles of selected objects are tested first, so a handle lying over another object
    // still wins. Move is skipped here so that body hits fall through to the z-order search below.
    // Stale references are ignored.
    for (const ObjectRef& ref : selected) {
        if (ref.band < 0 || ref.band >= int(report.bands.size()))
            continue;
        const Band& b = report.bands[size_t(ref.band)];
        if (ref.object < 0 || ref.object >= int(b.objects.size()))
            continue;
        const QRectF r = layout.objectRect(ref.band, b.objects[size_t(ref.object)]);
        const Handle h = handleAt(r, p, handleSize);
        if (h != Handle::None && h != Handle::Move) {
            hit.object = ref;
            hit.handle = h;
            return hit;
        }
    }
    // Searches backwards so that later bands and later objects, which are painted on top, are
    // found first.
    for (int bi = int(report.bands.size()) - 1; bi >= 0; --bi) {
        const Band& b = report.bands[size_t(bi)];
        for (int oi = int(b.objects.size()) - 1; oi >= 0; --oi) {
            const ReportObject& o = b.objects[size_t(oi)];
            if (objectContains(layout.objectRect(bi, o), o, p, handleSize / 2)) {
                hit.object = {bi, oi};
                hit.handle = Handle::Move;
                return hit;
            }
        }
    }
    // Reached only when no object was hit. s is non-null because hit.band came from bandAt over
    // the same slots.
    if (hit.band >= 0) {
        const BandSlot* s = layout.slot(hit.band);
        if (std::abs(p.y() - s->area.bottom()) <= handleSize / 2)
            hit.bandBottom = true;
    }
    return hit;
}

} // namespace velmora::reports::ui
