/*
 * Widget-free geometry for the designer canvas, all in template millimetres. Snapping first tries
 * the coordinates of other rectangles within the tolerance and falls back to the grid. resizeRect
 * snaps each edge a handle holds and clamps the result to a minimum size. snapMovedRect shifts the
 * whole rectangle, so its size is kept. handleRect and handleAt place and hit-test the eight
 * resize squares, distanceToSegment hit-tests lines, and alignRects lines up a selection on its
 * first rectangle.
 */
#include "reports/ui/designer/geometry_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace velmora::reports::ui {

double snapToGrid(double value, double gridSize)
{
    if (gridSize <= 0)
        return value;
    // Rounds to the nearest multiple. For 7.4 on a 2.5 grid, 7.4 / 2.5 = 2.96, which rounds to 3
    // and gives 7.5.
    return std::round(value / gridSize) * gridSize;
}

namespace {

// The nearest target within the tolerance, as the shift that reaches it.
bool nearestShift(double value, const std::vector<double>& targets, double tolerance, double* shift)
{
    // The maximum double marks "nothing found". The strict < keeps the first of two equally near
    // targets. For value 10.3, targets {10, 11} and tolerance 1, the shifts are -0.3 and 0.7, and
    // -0.3 is kept.
    double best = std::numeric_limits<double>::max();
    for (double t : targets) {
        const double d = t - value;
        if (std::abs(d) <= tolerance && std::abs(d) < std::abs(best))
            best = d;
    }
    if (best == std::numeric_limits<double>::max())
        return false;
    *shift = best;
    return true;
}

// Both vertical edges of every rectangle are targets.
std::vector<double> xEdges(const std::vector<QRectF>& rects)
{
    std::vector<double> out;
    for (const QRectF& r : rects) {
        out.push_back(r.left());
        out.push_back(r.right());
    }
    return out;
}

std::vector<double> yEdges(const std::vector<QRectF>& rects)
{
    std::vector<double> out;
    for (const QRectF& r : rects) {
        out.push_back(r.top());
        out.push_back(r.bottom());
    }
    return out;
}

// The smallest shift that puts one of `edges` of the moved rectangle on a target.
bool edgeShift(const std::array<double, 3>& edges, const std::vector<double>& targets, double tolerance, double* shift)
{
    // Among the moved rectangle's left, right and centre, the edge needing the smallest shift
    // wins. If left 20.4 is near 20 (shift -0.4) and right 50.8 is near 51 (shift 0.2), the shift
    // is 0.2.
    bool found = false;
    double best = 0;
    for (double e : edges) {
        double s = 0;
        if (nearestShift(e, targets, tolerance, &s) && (!found || std::abs(s) < std::abs(best))) {
            best = s;
            found = true;
        }
    }
    if (found)
        *shift = best;
    return found;
}

} // namespace

double snapCoordinate(double value, const std::vector<double>& targets, const SnapSettings& settings)
{
    double shift = 0;
    // Edges are tried first, and the grid is used only when no target lies within the tolerance or
    // edge snapping is off.
    if (settings.toEdges && nearestShift(value, targets, settings.tolerance, &shift))
        return value + shift;
    if (settings.toGrid)
        return snapToGrid(value, settings.gridSize);
    return value;
}

QRectF snapMovedRect(const QRectF& moved, const std::vector<QRectF>& others, const SnapSettings& settings)
{
    QRectF r = moved;
    double shift = 0;
    // A move also targets other objects' centres; a resize snaps only to their edges.
    std::vector<double> xs = xEdges(others), ys = yEdges(others);
    for (const QRectF& o : others) {
        xs.push_back(o.center().x());
        ys.push_back(o.center().y());
    }
    // Each axis snaps on its own, so a rectangle can stick to an edge horizontally and to the grid
    // vertically. The grid snaps only the left or top, keeping the size.
    if (settings.toEdges && edgeShift({r.left(), r.right(), r.center().x()}, xs, settings.tolerance, &shift))
        r.translate(shift, 0);
    else if (settings.toGrid)
        r.moveLeft(snapToGrid(r.left(), settings.gridSize));
    if (settings.toEdges && edgeShift({r.top(), r.bottom(), r.center().y()}, ys, settings.tolerance, &shift))
        r.translate(0, shift);
    else if (settings.toGrid)
        r.moveTop(snapToGrid(r.top(), settings.gridSize));
    return r;
}

QRectF resizeRect(const QRectF& rect, Handle handle, QPointF delta, const std::vector<QRectF>& others,
                  const SnapSettings& settings, double minSize)
{
    // Each flag says whether the handle holds that edge. Move and None hold none, so the rectangle
    // comes back unchanged.
    const bool left = handle == Handle::TopLeft || handle == Handle::Left || handle == Handle::BottomLeft;
    const bool right = handle == Handle::TopRight || handle == Handle::Right || handle == Handle::BottomRight;
    const bool top = handle == Handle::TopLeft || handle == Handle::Top || handle == Handle::TopRight;
    const bool bottom = handle == Handle::BottomLeft || handle == Handle::Bottom || handle == Handle::BottomRight;
    const std::vector<double> xs = xEdges(others), ys = yEdges(others);
    double l = rect.left(), r = rect.right(), t = rect.top(), b = rect.bottom();
    // Snapping comes before the clamp, so the left edge never passes minSize short of the right.
    // With right 30 and minSize 1, dragging left to 35 gives 29, which may be off the grid.
    if (left)
        l = std::min(snapCoordinate(l + delta.x(), xs, settings), r - minSize);
    if (right)
        r = std::max(snapCoordinate(r + delta.x(), xs, settings), l + minSize);
    if (top)
        t = std::min(snapCoordinate(t + delta.y(), ys, settings), b - minSize);
    if (bottom)
        b = std::max(snapCoordinate(b + delta.y(), ys, settings), t + minSize);
    return QRectF(QPointF(l, t), QPointF(r, b));
}

std::vector<QRectF> alignRects(const std::vector<QRectF>& rects, Alignment alignment)
{
    std::vector<QRectF> out = rects;
    // With fewer than two rectangles there is nothing to align to, and an unchanged copy is
    // returned.
    if (rects.size() < 2)
        return out;
    // The reference is also in the loop, and each case leaves it where it is.
    const QRectF& ref = rects.front();
    for (QRectF& r : out) {
        switch (alignment) {
        case Alignment::Left: r.moveLeft(ref.left()); break;
        case Alignment::Right: r.moveRight(ref.right()); break;
        case Alignment::Top: r.moveTop(ref.top()); break;
        case Alignment::Bottom: r.moveBottom(ref.bottom()); break;
        // Centres the rectangle on the reference's centre while keeping its own width.
        case Alignment::CenterHorizontal: r.moveLeft(ref.center().x() - r.width() / 2); break;
        case Alignment::CenterVertical: r.moveTop(ref.center().y() - r.height() / 2); break;
        // setWidth keeps the left edge, so the right edge moves.
        case Alignment::SameWidth: r.setWidth(ref.width()); break;
        case Alignment::SameHeight: r.setHeight(ref.height()); break;
        }
    }
    return out;
}

QRectF handleRect(const QRectF& rect, Handle handle, double size)
{
    QPointF c;
    switch (handle) {
    case Handle::TopLeft: c = rect.topLeft(); break;
    case Handle::Top: c = QPointF(rect.center().x(), rect.top()); break;
    case Handle::TopRight: c = rect.topRight(); break;
    case Handle::Right: c = QPointF(rect.right(), rect.center().y()); break;
    case Handle::BottomRight: c = rect.bottomRight(); break;
    case Handle::Bottom: c = QPointF(rect.center().x(), rect.bottom()); break;
    case Handle::BottomLeft: c = rect.bottomLeft(); break;
    case Handle::Left: c = QPointF(rect.left(), rect.center().y()); break;
    // None and Move have no square, so an empty rectangle is returned, and it contains no point.
    case Handle::None:
    case Handle::Move: return {};
    }
    return QRectF(c.x() - size / 2, c.y() - size / 2, size, size);
}

Handle handleAt(const QRectF& rect, QPointF point, double handleSize)
{
    // Corners are tested before sides, so when a small rectangle's squares overlap the corner
    // handle wins.
    static const std::array<Handle, 8> handles{Handle::TopLeft, Handle::TopRight, Handle::BottomRight, Handle::BottomLeft,
                                               Handle::Top,     Handle::Right,    Handle::Bottom,      Handle::Left};
    for (Handle h : handles)
        if (handleRect(rect, h, handleSize).contains(point))
            return h;
    // A line has no width or height: its rectangle would contain nothing.
    const QRectF body = rect.normalized().adjusted(-0.01, -0.01, 0.01, 0.01);
    // normalized() also lets a rectangle with negative width or height, such as a line drawn
    // backwards, still hit.
    return body.contains(point) ? Handle::Move : Handle::None;
}

double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
    // t is the projection of p onto the segment as a fraction of its length. For a segment of zero
    // length, t stays 0 and the distance is to a.
    double t = len2 > 0 ? ((p.x() - a.x()) * ab.x() + (p.y() - a.y()) * ab.y()) / len2 : 0;
    // Clamping keeps the nearest point on the segment. For a(0,0), b(10,0) and p(15,3), t = 1.5 is
    // clamped to 1, so q = (10,0) and the distance is hypot(5,3) ≈ 5.83.
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + t * ab;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

} // namespace velmora::reports::ui
