#pragma once

namespace ll {

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

// Local placement of an object relative to its parent, in design-space units.
// Rotation is in degrees, counter-clockwise; opacity multiplies down the tree.
struct Transform {
    float x = 0.0f;
    float y = 0.0f;
    Vec3 scale{1.0f, 1.0f, 1.0f};
    float rotation = 0.0f;
    float opacity = 1.0f;
    friend bool operator==(const Transform&, const Transform&) = default;
};

}  // namespace ll
