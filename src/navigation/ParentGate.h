#pragma once

#include "host/Component.h"
#include "host/Ref.h"
#include "render/Visual.h"

namespace ll {

// The parents' button of the menu: a press held on it for kHoldSeconds opens the parents' page; a
// ring (the Shape of its child "Ring") fills while the press is held and empties when it lifts.
// Letting go early does nothing, nor does a finger that slides off the button (the press lifts),
// and a tap is only a tap: no reading is needed to pass it by accident, and a toddler's taps never
// do.
class ParentGate : public ComponentOf<ParentGate> {
public:
    static constexpr std::string_view kTypeName = "ParentGate";
    static constexpr double kHoldSeconds = 3.0;

    void Start() override;
    void Update() override;

    // How far the hold has come, 0-1 (what the ring shows).
    float progress() const { return progress_; }

private:
    Ref<Shape> ring_;
    float progress_ = 0.0f;
    bool opened_ = false;  // the page opened for this press: one press opens it once
};

}  // namespace ll
