/*
 * Changes a shape's sweep or line in place, telling the world only when the value differs, and
 * narrows components to Visual by their type tag.
 */
#include "render/Visual.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "host/World.h"

namespace ll {

void Shape::setSweep(float sweep) {
    if (sweep == look().sweep) return;
    editLook().sweep = sweep;
    world().looksChanged();
}

void Shape::setLine(std::span<const LinePoint> points) {
    std::vector<LinePoint>& line = editLine();
    if (std::equal(line.begin(), line.end(), points.begin(), points.end())) return;
    line.assign(points.begin(), points.end());
    world().picturesChanged();
}

bool isVisualTag(const ComponentTypeTag* tag) {
    return tag == &componentTypeTag<Shape> || tag == &componentTypeTag<Text> || tag == &componentTypeTag<Picture>;
}

const Visual* asVisual(const Component* c) {
    // The static cast holds because the three accepted tags all belong to classes built on Visual;
    // a null component gives null.
    return c && isVisualTag(c->typeTag()) ? static_cast<const Visual*>(c) : nullptr;
}

}  // namespace ll
