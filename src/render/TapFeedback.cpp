#include "render/TapFeedback.h"

#include <algorithm>
#include <cmath>

#include "host/Button.h"
#include "render/ShapePath.h"

namespace ll {

namespace {

bool within(const Object* o, const Object& ancestor) {
    for (; o; o = o->parent())
        if (o == &ancestor) return true;
    return false;
}

// The lesson item that a picture belongs to: the nearest object up from it with a button and no
// image (the controls have images; their own look says whether they took the tap).
Object* itemOf(Object* o) {
    for (; o; o = o->parent())
        if (o->get<Button>()) return o->get<Image>() ? nullptr : o;
    return nullptr;
}

}  // namespace

void TapFeedback::tapped(float x, float y, double time, const DrawList& shown) {
    ripples_[next_] = {x, y, time};
    next_ = (next_ + 1) % ripples_.size();
    for (auto it = shown.items.rbegin(); it != shown.items.rend(); ++it) {
        float lx = 0.0f, ly = 0.0f;
        if (!it->object || !it->world.unmap(x, y, lx, ly) || !localContains(it->look, lx, ly)) continue;
        // The topmost picture under the finger decides, whatever lies below it.
        if (Object* item = itemOf(it->object)) {
            wiggling_ = item;
            wiggleAt_ = time;
        }
        break;
    }
}

bool TapFeedback::idle(double time) const {
    if (time - wiggleAt_ < kWiggleSeconds) return false;
    return std::none_of(ripples_.begin(), ripples_.end(),
                        [&](const Ripple& r) { return time >= r.at && time - r.at < kRippleSeconds; });
}

void TapFeedback::decorate(DrawList& list, double time) {
    const Object* item = wiggling_.get();
    const double wiggle = time - wiggleAt_;
    if (item && wiggle >= 0.0 && wiggle < kWiggleSeconds) {
        // A few swings about the item's middle (its own first picture), dying away.
        const DrawItem* own = nullptr;
        for (const DrawItem& d : list.items)
            if (d.object == item) {
                own = &d;
                break;
            }
        if (own) {
            const float u = static_cast<float>(wiggle / kWiggleSeconds);
            const float degrees = kWiggleDegrees * std::sin(u * 3.0f * 2.0f * 3.14159265f) * (1.0f - u);
            const float cx = own->world.e, cy = own->world.f;
            const Affine turn = Affine::local(cx, cy, degrees, 1.0f, 1.0f) * Affine::local(-cx, -cy, 0.0f, 1.0f, 1.0f);
            for (DrawItem& d : list.items)
                if (within(d.object, *item)) d.world = turn * d.world;
        }
    }
    std::uint32_t order = static_cast<std::uint32_t>(list.items.size());
    for (const Ripple& r : ripples_) {
        const double age = time - r.at;
        if (age < 0.0 || age >= kRippleSeconds) continue;
        const float u = static_cast<float>(age / kRippleSeconds);
        const float grow = 1.0f - (1.0f - u) * (1.0f - u);  // fast, then slowing
        const float diameter = 36.0f + 100.0f * grow;
        // A white ring under an orange one: it shows on the white cards and on the colours alike.
        for (const auto& [colour, width] :
             {std::pair{Rgba{255, 255, 255, 255}, 12.0f}, {Rgba{251, 140, 0, 255}, 6.0f}}) {
            DrawItem& d = list.items.emplace_back();
            d.world = Affine::local(r.x, r.y, 0.0f, 1.0f, 1.0f);
            d.opacity = 0.9f * (1.0f - u);
            d.look.kind = DrawKind::Ellipse;
            d.look.width = d.look.height = diameter;
            d.look.fill = Rgba{255, 255, 255, 0};
            d.look.outline = colour;
            d.look.outlineWidth = width;
            d.look.layer = kLayer;
            d.order = order++;
        }
    }
}

}  // namespace ll
