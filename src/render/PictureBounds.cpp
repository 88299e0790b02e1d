/*
 * Grows one box around the mapped corners of every picture the object owns in the draw list.
 */
#include "render/PictureBounds.h"

#include <algorithm>

namespace ll {

std::optional<StageBox> pictureBounds(const DrawList& list, const Object& object) {
    std::optional<StageBox> box;
    for (const DrawItem& item : list.items) {
        if (item.object != &object) continue;
        // An outline straddles the edge, so half of it lies outside: width 100 with outline 6
        // gives hw = 53.
        const float hw = item.look.width / 2 + item.look.outlineWidth / 2;
        const float hh = item.look.height / 2 + item.look.outlineWidth / 2;
        // Rotation or a negative scale can make any corner the extreme one, so all four are
        // mapped.
        for (const auto& [lx, ly] : {std::pair{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}}) {
            const float x = item.world.mapX(lx, ly), y = item.world.mapY(lx, ly);
            if (!box) {
                // The first corner seeds the box; starting from zeros would stretch it to the
                // stage origin.
                box = StageBox{x, y, x, y};
                continue;
            }
            box->left = std::min(box->left, x);
            box->top = std::min(box->top, y);
            box->right = std::max(box->right, x);
            box->bottom = std::max(box->bottom, y);
        }
    }
    return box;
}

}  // namespace ll
