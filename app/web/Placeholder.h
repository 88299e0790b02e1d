#pragma once

#include "DrawBuffer.h"

namespace ll {

class Object;
class World;

// A stand-in picture of the object tree for scenes without pictures: a labelled box for each
// button and image, placed by the objects' transforms.
void drawPlaceholder(const World& world, DrawBuffer& out);
Object* placeholderHitTest(const World& world, float x, float y);

}  // namespace ll
