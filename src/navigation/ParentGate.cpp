#include "navigation/ParentGate.h"

#include <algorithm>

#include "host/World.h"

namespace ll {

void ParentGate::Start() {
    for (const auto& child : object().children())
        if (child->name() == "Ring") ring_ = child->get<Shape>();
    if (ring_) ring_->setSweep(0.0f);
}

void ParentGate::Update() {
    const bool held = world().pressed() == &object();
    if (!held) {
        opened_ = false;
        progress_ = 0.0f;
    } else {
        progress_ = static_cast<float>(std::clamp(world().pressedFor() / kHoldSeconds, 0.0, 1.0));
        // Held time counts exactly: a press lifted just short of the hold opens nothing, even in
        // a frame that steps past the hold's end (at 10 frames a second, 2.91 s is not 3).
        if (!opened_ && world().pressHeldFor(kHoldSeconds)) {
            opened_ = true;
            world().requestParentsPage();
        }
    }
    if (ring_) ring_->setSweep(progress_);
}

}  // namespace ll
