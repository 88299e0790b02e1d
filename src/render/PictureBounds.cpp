/*
 * Maps the corners of an object's pictures through their world matrices and grows one stage box
 * around them.
 */
#include "render/PictureBounds.h"

#include <algorithm>

namespace ll {

namespace {

// The first point makes a box of no size, so (0, 0) is not taken in by default.
void grow(std::optional<StageBox>& box, float x, float y) {
    if (!box) {
        box = StageBox{x, y, x, y};
        return;
    }
    box->left = std::min(box->left, x);
    box->top = std::min(box->top, y);
    box->right = std::max(box->right, x);
    box->bottom = std::max(box->bottom, y);
}

}  // namespace

std::optional<StageBox> pictureBounds(const DrawList& list, const Object& object) {
    std::optional<StageBox> box;
    for (const DrawItem& item : list.items) {
        if (item.object != &object) continue;
        if (item.look.kind == DrawKind::Trail) {
            // The line's own box, as wide as the trail (all of it, whatever its sweep).
            const float r = item.look.width / 2 + item.look.outlineWidth / 2;
            // Squares around the points suffice: each straight piece lies within the hull of its
            // two end squares.
            for (const LinePoint& p : item.line)
                for (const auto& [lx, ly] :
                     {std::pair{p.x - r, p.y - r}, {p.x + r, p.y - r}, {p.x - r, p.y + r}, {p.x + r, p.y + r}})
                    grow(box, item.world.mapX(lx, ly), item.world.mapY(lx, ly));
            continue;
        }
        const float hw = item.look.width / 2 + item.look.outlineWidth / 2;
        const float hh = item.look.height / 2 + item.look.outlineWidth / 2;
        // All four corners count, since under rotation any can be outermost: 100 x 20 turned a
        // quarter spans 20 x 100.
        for (const auto& [lx, ly] : {std::pair{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}})
            grow(box, item.world.mapX(lx, ly), item.world.mapY(lx, ly));
    }
    return box;
}

}  // namespace ll
