#include "render/ShapePath.h"

#include <algorithm>
#include <cmath>

namespace ll {

namespace {

constexpr float kPi = 3.14159265358979f;
// Control distance of a cubic quarter circle.
constexpr float kArc = 0.5522847f;

struct Point {
    float x, y;
};

void move(std::vector<PathOp>& out, float x, float y) { out.push_back({PathOp::Move, x, y}); }
void line(std::vector<PathOp>& out, float x, float y) { out.push_back({PathOp::Line, x, y}); }
void curve(std::vector<PathOp>& out, float x1, float y1, float x2, float y2, float x3, float y3) {
    out.push_back({PathOp::Curve, x1, y1, x2, y2, x3, y3});
}
void close(std::vector<PathOp>& out) { out.push_back({PathOp::Close}); }

void ellipse(std::vector<PathOp>& out, float rx, float ry) {
    const float kx = rx * kArc, ky = ry * kArc;
    move(out, rx, 0);
    curve(out, rx, ky, kx, ry, 0, ry);
    curve(out, -kx, ry, -rx, ky, -rx, 0);
    curve(out, -rx, -ky, -kx, -ry, 0, -ry);
    curve(out, kx, -ry, rx, -ky, rx, 0);
    close(out);
}

// A closed polygon with each corner cut back by up to `radius` along both edges and joined by a
// curve through the corner's neighbourhood: soft corners for small hands and eyes.
void roundedPolygon(std::vector<PathOp>& out, const Point* v, int n, float radius) {
    if (radius <= 0.0f) {
        move(out, v[0].x, v[0].y);
        for (int i = 1; i < n; ++i) line(out, v[i].x, v[i].y);
        close(out);
        return;
    }
    auto at = [&](int i) { return v[(i % n + n) % n]; };
    auto cut = [&](Point from, Point to, float r) {
        const float dx = to.x - from.x, dy = to.y - from.y;
        const float len = std::sqrt(dx * dx + dy * dy);
        const float k = len > 0.0f ? r / len : 0.0f;
        return Point{from.x + dx * k, from.y + dy * k};
    };
    auto limit = [&](int i) {
        const Point p = at(i - 1), c = at(i), q = at(i + 1);
        const float a = std::hypot(p.x - c.x, p.y - c.y), b = std::hypot(q.x - c.x, q.y - c.y);
        return std::min({radius, a / 2.0f, b / 2.0f});
    };
    for (int i = 0; i <= n; ++i) {
        const Point c = at(i);
        const float r = limit(i);
        const Point in = cut(c, at(i - 1), r), outPt = cut(c, at(i + 1), r);
        if (i == 0) {
            move(out, outPt.x, outPt.y);
            continue;
        }
        line(out, in.x, in.y);
        // The quadratic curve in -> corner -> out, as a cubic.
        curve(out, in.x + (c.x - in.x) * 2.0f / 3.0f, in.y + (c.y - in.y) * 2.0f / 3.0f,
              outPt.x + (c.x - outPt.x) * 2.0f / 3.0f, outPt.y + (c.y - outPt.y) * 2.0f / 3.0f, outPt.x, outPt.y);
    }
    close(out);
}

// Points on the ellipse (rx, ry) from the top, clockwise on screen; radii alternate for a star.
// Centred on the points' own box, so a triangle or a star sits in the middle of its size.
void radialShape(std::vector<PathOp>& out, const VisualLook& look, int corners, float innerRatio) {
    Point v[128];
    const float rx = look.width / 2.0f, ry = look.height / 2.0f;
    float top = 1e30f, bottom = -1e30f;
    for (int i = 0; i < corners; ++i) {
        const float k = (i % 2 == 1) ? innerRatio : 1.0f;
        const float angle = -kPi / 2.0f + 2.0f * kPi * static_cast<float>(i) / static_cast<float>(corners);
        v[i] = {std::cos(angle) * rx * k, std::sin(angle) * ry * k};
        top = std::min(top, v[i].y);
        bottom = std::max(bottom, v[i].y);
    }
    const float shift = -(top + bottom) / 2.0f;
    for (int i = 0; i < corners; ++i) v[i].y += shift;
    roundedPolygon(out, v, corners, look.radius);
}

void heart(std::vector<PathOp>& out, float w, float h) {
    // Drawn in a 100 x 100 box whose ink spans it fully, then fitted to the size.
    auto X = [w](float x) { return (x / 100.0f - 0.5f) * w; };
    auto Y = [h](float y) { return (y / 100.0f - 0.5f) * h; };
    move(out, X(50), Y(22));
    curve(out, X(42), Y(1), X(20), Y(-6), X(7), Y(10));
    curve(out, X(-5), Y(24), X(-1), Y(46), X(12), Y(62));
    curve(out, X(24), Y(77), X(40), Y(88), X(50), Y(100));
    curve(out, X(60), Y(88), X(76), Y(77), X(88), Y(62));
    curve(out, X(101), Y(46), X(105), Y(24), X(93), Y(10));
    curve(out, X(80), Y(-6), X(58), Y(1), X(50), Y(22));
    close(out);
}

// An elliptic arc from angle a0 to a1 (radians, y down, so increasing is clockwise on screen) as
// cubic curves of at most a quarter turn, continuing from the current point.
void arc(std::vector<PathOp>& out, float rx, float ry, float a0, float a1) {
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(a1 - a0) / (kPi / 2.0f) - 1e-4f)));
    const float step = (a1 - a0) / static_cast<float>(pieces);
    const float k = 4.0f / 3.0f * std::tan(step / 4.0f);
    for (int i = 0; i < pieces; ++i) {
        const float b0 = a0 + step * static_cast<float>(i), b1 = b0 + step;
        const float c0 = std::cos(b0), s0 = std::sin(b0), c1 = std::cos(b1), s1 = std::sin(b1);
        curve(out, rx * (c0 - k * s0), ry * (s0 + k * c0), rx * (c1 + k * s1), ry * (s1 - k * c1), rx * c1, ry * s1);
    }
}

// A ring (the part from the top, clockwise, that `sweep` shows): the outer edge one way and the
// inner edge back, so that the hole stays empty under the non-zero fill rule.
void ring(std::vector<PathOp>& out, float rx, float ry, float inner, float sweep) {
    sweep = std::clamp(sweep, 0.0f, 1.0f);
    if (!(sweep > 0.0f)) return;
    const float ix = rx * inner, iy = ry * inner;
    const float a0 = -kPi / 2.0f, a1 = a0 + 2.0f * kPi * sweep;
    move(out, 0, -ry);
    arc(out, rx, ry, a0, a1);
    if (sweep >= 1.0f) {
        close(out);
        move(out, 0, -iy);
    } else {
        line(out, ix * std::cos(a1), iy * std::sin(a1));
    }
    arc(out, ix, iy, a1, a0);
    close(out);
}

// Half a turn of a circle around (cx, cy) from angle a0 on, angles decreasing (counter-clockwise
// on the stage, whose y runs down), continuing from the current point.
void halfTurn(std::vector<PathOp>& out, float cx, float cy, float r, float a0) {
    const float k = 4.0f / 3.0f * std::tan(kPi / 8.0f);
    for (int i = 0; i < 2; ++i) {
        const float b0 = a0 - kPi / 2.0f * static_cast<float>(i), b1 = b0 - kPi / 2.0f;
        const float c0 = std::cos(b0), s0 = std::sin(b0), c1 = std::cos(b1), s1 = std::sin(b1);
        curve(out, cx + r * (c0 + k * s0), cy + r * (s0 - k * c0), cx + r * (c1 - k * s1), cy + r * (s1 + k * c1),
              cx + r * c1, cy + r * s1);
    }
}

// A trail: the first `sweep` of the points' line, `width` wide, with round ends and joins.
void trail(std::vector<PathOp>& out, std::span<const LinePoint> points, float width, float sweep) {
    if (points.empty() || !(width > 0.0f) || !(sweep > 0.0f)) return;
    const float r = width / 2.0f;
    float length = 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    float left = length * std::min(sweep, 1.0f);
    bool drawn = false;
    for (std::size_t i = 1; i < points.size() && left > 0.0f; ++i) {
        const LinePoint a = points[i - 1];
        const float dx = points[i].x - a.x, dy = points[i].y - a.y;
        const float piece = std::hypot(dx, dy);
        if (!(piece > 0.0f)) continue;
        const float t = std::min(1.0f, left / piece);
        left -= piece;
        const LinePoint b{a.x + dx * t, a.y + dy * t};
        // n, the piece's direction turned a quarter: along a + n to b + n, half round b, back along
        // a - n, half round a.
        const float nx = -dy / piece * r, ny = dx / piece * r;
        const float turn = std::atan2(ny, nx);
        move(out, a.x + nx, a.y + ny);
        line(out, b.x + nx, b.y + ny);
        halfTurn(out, b.x, b.y, r, turn);
        line(out, a.x - nx, a.y - ny);
        halfTurn(out, a.x, a.y, r, turn - kPi);
        close(out);
        drawn = true;
    }
    if (!drawn) {
        // A line of one point, or of no length: a dot.
        const LinePoint c = points[0];
        move(out, c.x + r, c.y);
        halfTurn(out, c.x, c.y, r, 0.0f);
        halfTurn(out, c.x, c.y, r, -kPi);
        close(out);
    }
}

}  // namespace

void shapePath(const VisualLook& look, std::vector<PathOp>& out, std::span<const LinePoint> points) {
    const float w = look.width, h = look.height;
    switch (look.kind) {
        case DrawKind::Rectangle:
        case DrawKind::RoundedRectangle: {
            const float r = std::min({look.radius, w / 2.0f, h / 2.0f});
            const float x0 = -w / 2.0f, y0 = -h / 2.0f, x1 = w / 2.0f, y1 = h / 2.0f;
            if (r <= 0.0f) {
                move(out, x0, y0);
                line(out, x1, y0);
                line(out, x1, y1);
                line(out, x0, y1);
                close(out);
                break;
            }
            const float k = r * (1.0f - kArc);
            move(out, x0 + r, y0);
            line(out, x1 - r, y0);
            curve(out, x1 - k, y0, x1, y0 + k, x1, y0 + r);
            line(out, x1, y1 - r);
            curve(out, x1, y1 - k, x1 - k, y1, x1 - r, y1);
            line(out, x0 + r, y1);
            curve(out, x0 + k, y1, x0, y1 - k, x0, y1 - r);
            line(out, x0, y0 + r);
            curve(out, x0, y0 + k, x0 + k, y0, x0 + r, y0);
            close(out);
            break;
        }
        case DrawKind::Ellipse: ellipse(out, w / 2.0f, h / 2.0f); break;
        case DrawKind::Polygon: radialShape(out, look, std::clamp(look.points, 3, 64), 1.0f); break;
        case DrawKind::Star: radialShape(out, look, 2 * std::clamp(look.points, 3, 64), look.inner); break;
        case DrawKind::Heart: heart(out, w, h); break;
        case DrawKind::Ring: ring(out, w / 2.0f, h / 2.0f, look.inner, look.sweep); break;
        case DrawKind::Trail: trail(out, points, w, look.sweep); break;
        case DrawKind::Text:
        case DrawKind::Picture: break;
    }
}

bool localContains(const VisualLook& look, float x, float y) {
    if (look.kind == DrawKind::Trail) return false;  // its line is not where its box is
    const float rx = look.width / 2.0f, ry = look.height / 2.0f;
    if (!(rx > 0.0f) || !(ry > 0.0f)) return false;
    if (look.kind == DrawKind::Ellipse) {
        const float u = x / rx, v = y / ry;
        return u * u + v * v <= 1.0f;
    }
    return std::abs(x) <= rx && std::abs(y) <= ry;
}

}  // namespace ll
