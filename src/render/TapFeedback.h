#pragma once

#include <array>

#include "host/Object.h"
#include "host/Ref.h"
#include "render/DrawList.h"

namespace ll {

// What a platform draws over the stage to answer every finger, whether or not a button took the
// tap: a ripple that grows and fades where it landed, and a short wiggle of the lesson item (a
// button without an Image) under it, with its pictures. It only adds to and moves items of a draw
// list that is about to be shown; the world, the lesson logic and the trace never see it. The
// native frames and the web canvas use the same one, so a PNG shows what a phone shows.
class TapFeedback {
public:
    static constexpr double kRippleSeconds = 0.45;
    static constexpr double kWiggleSeconds = 0.5;
    static constexpr float kWiggleDegrees = 7.0f;
    // The ripple's layer: over everything a scene draws, and over the letterbox bars.
    static constexpr int kLayer = kScreenLayer;

    // A finger at a design-space point at `time` (the frame that delivers the tap), with `shown`
    // the draw list on the screen as it landed.
    void tapped(float x, float y, double time, const DrawList& shown);
    // Adds the ripples and the wiggle of `time` to a freshly built draw list.
    void decorate(DrawList& list, double time);
    bool idle(double time) const;

private:
    struct Ripple {
        float x = 0.0f, y = 0.0f;
        double at = -1.0e9;
    };
    std::array<Ripple, 8> ripples_{};
    std::size_t next_ = 0;
    Ref<Object> wiggling_;
    double wiggleAt_ = -1.0e9;
};

}  // namespace ll
