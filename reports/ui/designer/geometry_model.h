#pragma once
// Geometry of the designer without widgets: snapping to the grid and to the edges of
// other objects, aligning and sizing several objects alike, and resizing by a handle.
// All values are millimetres, as in the template.

#include <QPointF>
#include <QRectF>

#include <vector>

namespace velmora::reports::ui {

struct SnapSettings {
    bool toGrid = true;
    double gridSize = 2.5; // mm
    bool toEdges = true;
    double tolerance = 1.0; // mm: how close an edge must come to another to stick to it
};

// The grid line nearest to `value` (no snapping for a grid of zero or less).
double snapToGrid(double value, double gridSize);

// `value` moved onto the nearest of `targets` within the tolerance; otherwise onto the
// grid. Edges win over the grid, so aligned objects stay aligned on an odd grid.
double snapCoordinate(double value, const std::vector<double>& targets, const SnapSettings& settings);

// A rectangle moved by the user, snapped as a whole: its left, right or centre (and
// top, bottom or middle) to the nearest edge of `others`, else its top-left corner to the
// grid. The size never changes.
QRectF snapMovedRect(const QRectF& moved, const std::vector<QRectF>& others, const SnapSettings& settings);

enum class Handle { None, Move, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

// `rect` with the edges that `handle` holds moved by `delta`, then those edges snapped;
// the size never falls below `minSize` (the opposite edges stay where they were).
QRectF resizeRect(const QRectF& rect, Handle handle, QPointF delta, const std::vector<QRectF>& others,
                  const SnapSettings& settings, double minSize = 1.0);

enum class Alignment { Left, Right, Top, Bottom, CenterHorizontal, CenterVertical, SameWidth, SameHeight };

// The rectangles aligned on the first one (the reference the user selected first).
std::vector<QRectF> alignRects(const std::vector<QRectF>& rects, Alignment alignment);

// The eight resize handles of a rectangle: squares of `size` centred on its corners and
// the middles of its sides.
QRectF handleRect(const QRectF& rect, Handle handle, double size);
// The handle of `rect` under `point`, Move inside the rectangle, None outside.
Handle handleAt(const QRectF& rect, QPointF point, double handleSize);

// Distance from a point to a segment (hit testing of lines).
double distanceToSegment(QPointF p, QPointF a, QPointF b);

} // namespace velmora::reports::ui
