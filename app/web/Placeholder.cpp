/*
 * Draws a labelled box for each active object with an enabled button or image, and finds the
 * button box under a point. Drawing and hit testing share the same walk, the same box size and the
 * same place(), so a box is hit where it is drawn. Nothing is kept between calls: placements are
 * worked out afresh from the transforms each time.
 */
#include "Placeholder.h"

#include <cmath>

#include "host/Button.h"
#include "host/World.h"

namespace ll {

namespace {

constexpr float kBoxW = 150.0f, kBoxH = 80.0f;

struct Placed {
    float m[6];  // a b c d e f
    float opacity;
};

// Gathers the chain from the object up to its root, then multiplies the matrices from the root
// down, so each transform acts in its parent's space. Opacities multiply along the way: 0.5 under
// 0.5 gives 0.25.
Placed place(const Object& o) {
    Placed p{{1, 0, 0, 1, 0, 0}, 1.0f};
    std::vector<const Object*> chain;
    for (const Object* a = &o; a; a = a->parent()) chain.push_back(a);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Transform& t = (*it)->transform();
        const float r = t.rotation * 3.14159265f / 180.0f;
        const float cs = std::cos(r), sn = std::sin(r);
        // A point maps to x' = ax + cy + e, y' = bx + dy + f. With a rotation of 90 and scale 1,
        // the point (1, 0) goes to (0, -1).
        const float l[6] = {cs * t.scale.x, -sn * t.scale.x, sn * t.scale.y, cs * t.scale.y, t.x, t.y};
        const float* m = p.m;
        const float n[6] = {m[0] * l[0] + m[2] * l[1], m[1] * l[0] + m[3] * l[1], m[0] * l[2] + m[2] * l[3],
                            m[1] * l[2] + m[3] * l[3], m[0] * l[4] + m[2] * l[5] + m[4],
                            m[1] * l[4] + m[3] * l[5] + m[5]};
        for (int i = 0; i < 6; ++i) p.m[i] = n[i];
        p.opacity *= t.opacity;
    }
    return p;
}

template <class F>
void forEachPictured(const World& world, F&& f) {
    world.forEachObject([&](const Object& o) {
        if (!o.activeInHierarchy()) return;
        const Button* b = o.get<Button>();
        const Image* i = o.get<Image>();
        // An object with both counts as a button; with its button disabled but its image enabled
        // it is still drawn, but cannot be hit.
        if ((b && b->enabled()) || (i && i->enabled())) f(o, b && b->enabled());
    });
}

}  // namespace

// Appends without clearing, so the caller has to start the frame with out.clear().
void drawPlaceholder(const World& world, DrawBuffer& out) {
    out.op(DrawBuffer::Stage);
    out.u(0xfff7e8ffu);
    out.u(0x3a344affu);
    forEachPictured(world, [&](const Object& o, bool button) {
        const Placed p = place(o);
        out.op(DrawBuffer::Path);
        out.matrix(p.m);
        out.f(p.opacity);
        out.u(button ? 0xffb84dffu : 0xd0d8e0ffu);
        out.u(0x33415cffu);
        out.f(3.0f);
        out.u(5);
        const float corners[4][2] = {{-kBoxW / 2, -kBoxH / 2}, {kBoxW / 2, -kBoxH / 2}, {kBoxW / 2, kBoxH / 2},
                                     {-kBoxW / 2, kBoxH / 2}};
        for (int i = 0; i < 4; ++i) {
            out.u(i == 0 ? DrawBuffer::Move : DrawBuffer::Line);
            out.f(corners[i][0]);
            out.f(corners[i][1]);
        }
        out.u(DrawBuffer::Close);
        out.op(DrawBuffer::Text);
        out.matrix(p.m);
        out.f(p.opacity);
        out.text(o.name());
        out.f(20.0f);
        out.u(0x1b2436ffu);
        out.u(0);
        out.f(0.0f);
    });
}

void stagePoint(const Object& object, float& x, float& y) {
    const Placed p = place(object);
    x = p.m[4];
    y = p.m[5];
}

Object* placeholderHitTest(const World& world, float x, float y) {
    Object* hit = nullptr;
    forEachPictured(world, [&](const Object& o, bool button) {
        if (!button) return;
        const Placed p = place(o);
        const float det = p.m[0] * p.m[3] - p.m[1] * p.m[2];
        // A scale of zero flattens the box and leaves no inverse to divide by.
        if (det == 0.0f) return;
        const float dx = x - p.m[4], dy = y - p.m[5];
        // Takes the point back into the box's own space. For a box at (100, 50) with scale 2, x =
        // 240 gives dx = 140, det = 4 and lx = 70, which is inside the half width of 75.
        const float lx = (p.m[3] * dx - p.m[2] * dy) / det, ly = (p.m[0] * dy - p.m[1] * dx) / det;
        // Keeps overwriting, so of overlapping buttons the last one walked, which is also drawn
        // last, wins.
        if (std::abs(lx) <= kBoxW / 2 && std::abs(ly) <= kBoxH / 2) hit = const_cast<Object*>(&o);
    });
    return hit;
}

}  // namespace ll
