#pragma once

#include "render/DrawList.h"

namespace ll {

class Object;
class World;

// The object of the topmost button (by draw order) whose posed picture contains the design-space
// point and whose tap gate is open (Button::acceptsTaps); null when none. Pictures of objects
// without a button, and buttons that ignore taps, let the tap through to what lies below.
Object* hitTest(const DrawList& list, float x, float y);

// Makes pointer taps (InputEvent::Kind::TapAt) find their button through the pictures.
void installHitTest(World& world);

}  // namespace ll
