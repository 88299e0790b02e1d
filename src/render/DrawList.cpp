#include "render/DrawList.h"

#include <algorithm>

#include "host/Animator.h"
#include "host/Button.h"
#include "host/World.h"
#include "render/AnimationClip.h"
#include "render/Stage.h"
#include "render/Visual.h"

namespace ll {

namespace {

class Builder {
public:
    explicit Builder(DrawList& out) : out_(out) {}

    // `posing`: the parent's animator when its state poses children (AnimationClip::children).
    void visit(Object& o, const Affine& parent, float parentOpacity, int parentLift, const Animator* posing) {
        if (!o.activeSelf() || o.destroyRequested()) return;
        const Transform& t = o.transform();
        float x = t.x, y = t.y, sx = t.scale.x, sy = t.scale.y, rotation = t.rotation;
        float opacity = std::clamp(t.opacity, 0.0f, 1.0f) * parentOpacity;
        int lift = parentLift;
        auto apply = [&](const Pose& pose) {
            if (pose.toCentre != 0.0f) {
                // The way to the stage centre, in world units, brought into the parent's units.
                const float wx = parent.mapX(x, y), wy = parent.mapY(x, y);
                float lx = 0.0f, ly = 0.0f;
                if (parent.unmapVector((Stage::kCentreX - wx) * pose.toCentre, (Stage::kCentreY - wy) * pose.toCentre,
                                       lx, ly)) {
                    x += lx;
                    y += ly;
                }
            }
            x += pose.x;
            y += pose.y;
            sx *= pose.scaleX;
            sy *= pose.scaleY;
            rotation += pose.rotation;
            opacity *= std::clamp(pose.opacity, 0.0f, 1.0f);
            lift += pose.layer;
        };
        if (posing) apply(childPose(*posing, o.name()));
        const Animator* animator = o.get<Animator>();
        if (animator) apply(animatorPose(*animator));
        // A control that is off (a button with its image shown, the button disabled) looks faded.
        if (const Button* button = o.get<Button>(); button && !button->enabled() && o.get<Image>())
            opacity *= kDisabledControlOpacity;
        const Affine world = parent * Affine::local(x, y, rotation, sx, sy);
        // Nothing below a fully transparent or collapsed object can show.
        if (!(opacity > 0.0f) || world.determinant() == 0.0f) return;

        const Image* image = o.get<Image>();
        if (!image || image->enabled()) {
            for (const auto& c : o.components()) {
                const Visual* v = asVisual(c.get());
                if (!v) continue;
                DrawItem& item = out_.items.emplace_back();
                item.world = world;
                item.opacity = opacity;
                item.look = v->look();
                item.look.layer += lift;
                item.text = v->text();
                item.picture = v->picture();
                item.object = &o;
                item.order = next_++;
            }
        }
        const Animator* posesChildren = animator && ll::posesChildren(*animator) ? animator : nullptr;
        for (const auto& child : o.children()) visit(*child, world, opacity, lift, posesChildren);
    }

private:
    DrawList& out_;
    std::uint32_t next_ = 0;
};

}  // namespace

void buildDrawList(const World& world, DrawList& out) {
    out.items.clear();
    Builder builder(out);
    const Affine stage;
    for (const auto& root : world.sceneRoots()) builder.visit(*root, stage, 1.0f, 0, nullptr);
    for (const auto& root : world.keptRoots()) builder.visit(*root, stage, 1.0f, 0, nullptr);
    // std::sort does not allocate (std::stable_sort would); `order` makes the keys unique.
    std::sort(out.items.begin(), out.items.end(), [](const DrawItem& p, const DrawItem& q) {
        return p.look.layer != q.look.layer ? p.look.layer < q.look.layer : p.order < q.order;
    });
}

}  // namespace ll
