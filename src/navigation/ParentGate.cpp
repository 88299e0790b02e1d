/*
 * Fills a ring while its object is held down and requests the parents' page once per press.
 */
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
        const double heldFor = world().pressedFor();
        progress_ = static_cast<float>(std::clamp(heldFor / kHoldSeconds, 0.0, 1.0));
        // The time tested is the start of the press plus kHoldSeconds. opened_ stays set until
        // release, so holding on requests nothing more.
        if (!opened_ && world().reached(world().time() - heldFor + kHoldSeconds)) {
            opened_ = true;
            world().requestParentsPage();
        }
    }
    if (ring_) ring_->setSweep(progress_);
}

}  // namespace ll
