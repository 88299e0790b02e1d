#pragma once

#include <span>
#include <vector>

#include "render/DrawList.h"

namespace ll {

// One step of an outline: move, line, cubic curve (two control points, then the end), close.
struct PathOp {
    enum Kind : std::uint8_t { Move, Line, Curve, Close };
    Kind kind = Move;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;  // Move/Line use x1, y1
};

// Appends the outline of a shape (not text or a picture) in its local units, centred on (0, 0) and
// filling its width and height; a trail's outline follows its `points` instead (a capsule around each
// piece of the line, all wound alike, so that the non-zero fill rule paints their union). Every
// backend draws shapes from this one geometry.
void shapePath(const VisualLook& look, std::vector<PathOp>& out, std::span<const LinePoint> points = {});

// True when a point in the item's local units is inside its picture. Rectangles, text and pictures
// take their box; circles and ellipses their ellipse; polygons, stars and hearts take their whole
// box too, so that a small finger between a star's points still counts. A trail takes no point.
bool localContains(const VisualLook& look, float x, float y);

}  // namespace ll
