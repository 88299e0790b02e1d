#pragma once

#include "DrawBuffer.h"

namespace ll {

class Object;
class World;

// A stand-in picture of the object tree for scenes without pictures: a labelled box for each
// button and image, placed by the objects' transforms.
void drawPlaceholder(const World& world, DrawBuffer& out);
// Where an object's origin is on the stage, through its own and its ancestors' transforms.
void stagePoint(const Object& object, float& x, float& y);
Object* placeholderHitTest(const World& world, float x, float y);

}  // namespace ll
