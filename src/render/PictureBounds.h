#pragma once

#include <optional>

#include "render/DrawList.h"

namespace ll {

class Object;

// A box on the stage in design units: x grows to the right, y downward.
struct StageBox {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    float width() const { return right - left; }
    float height() const { return bottom - top; }
    // Whether the two boxes share more than an edge.
    bool overlaps(const StageBox& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

// The box around the pictures of one object (its own, not its children's) as the draw list shows
// them: each picture's box through its world matrix, outlines included. Empty when the object draws
// nothing in the list (no picture, hidden, inactive, at scale or opacity 0).
std::optional<StageBox> pictureBounds(const DrawList& list, const Object& object);

}  // namespace ll
