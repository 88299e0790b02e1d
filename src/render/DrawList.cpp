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

// An animator whose pose cannot change until its state does (a state that does not loop, past its
// end, no transition under way): its state changing counts as a picture change of the world.
bool settled(const Animator& animator) {
    return !animator.currentState().loop && !animator.currentTransition() && animator.normalizedTime() >= 1.0f;
}

class Builder {
public:
    explicit Builder(DrawList& out) : out_(out) {}

    // `posing`: the parent's animator when its state poses children (AnimationClip::children).
    void visit(std::size_t node, const Affine& parent, float parentOpacity, int parentLift, const Animator* posing) {
        Object& o = *out_.plan[node].object;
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
        if (posing) {
            const Pose pose = out_.reducedMotion ? calmChildPose(*posing, o.name()) : childPose(*posing, o.name());
            if (!settled(*posing)) out_.poses.push_back({posing, &o, pose, false});
            apply(pose);
        }
        // One look at the components for the ones that matter here (the first of each class, as
        // Object::get finds it).
        const Animator* animator = nullptr;
        const Button* button = nullptr;
        const Image* image = nullptr;
        bool visuals = false;
        const auto& tags = o.componentTags();
        for (std::size_t i = 0; i < tags.size(); ++i) {
            const ComponentTypeTag* tag = tags[i];
            const Component* c = o.components()[i].get();
            if (tag == &componentTypeTag<Animator>) {
                if (!animator) animator = static_cast<const Animator*>(c);
            } else if (tag == &componentTypeTag<Button>) {
                if (!button) button = static_cast<const Button*>(c);
            } else if (tag == &componentTypeTag<Image>) {
                if (!image) image = static_cast<const Image*>(c);
            } else {
                visuals = visuals || isVisualTag(tag);
            }
        }
        if (animator) {
            const Pose pose = out_.reducedMotion ? calmAnimatorPose(*animator) : animatorPose(*animator);
            if (!settled(*animator)) out_.poses.push_back({animator, nullptr, pose, ll::posesChildren(*animator)});
            apply(pose);
        }
        // A control that is off (a button with its image shown, the button disabled) looks faded.
        if (button && !button->enabled() && image) opacity *= kDisabledControlOpacity;
        const Affine world = parent * Affine::local(x, y, rotation, sx, sy);
        // Nothing below a fully transparent or collapsed object can show.
        if (!(opacity > 0.0f) || world.determinant() == 0.0f) return;

        if (visuals && (!image || image->enabled())) {
            for (std::size_t i = 0; i < tags.size(); ++i) {
                if (!isVisualTag(tags[i])) continue;
                const Visual* v = static_cast<const Visual*>(o.components()[i].get());
                out_.items.push_back({world, opacity, v->look(), v->text(), v->picture(), &o, next_++});
                out_.items.back().look.layer += lift;
            }
        }
        const Animator* posesChildren = animator && ll::posesChildren(*animator) ? animator : nullptr;
        for (std::size_t child = node + 1; child < out_.plan[node].end; child = out_.plan[child].end)
            visit(child, world, opacity, lift, posesChildren);
    }

private:
    DrawList& out_;
    std::uint32_t next_ = 0;
};

}  // namespace

namespace {

// Adds the object and its descendants to the plan when any of them has a picture component;
// true when it did.
bool plan(Object& o, std::vector<DrawList::Node>& nodes) {
    const std::size_t at = nodes.size();
    nodes.push_back({&o, 0});
    bool draws = false;
    for (const ComponentTypeTag* tag : o.componentTags()) draws = draws || isVisualTag(tag);
    for (const auto& child : o.children()) draws = plan(*child, nodes) || draws;
    if (!draws) {
        nodes.resize(at);
        return false;
    }
    nodes[at].end = static_cast<std::uint32_t>(nodes.size());
    return true;
}

}  // namespace

void buildDrawList(const World& world, DrawList& out) {
    out.items.clear();
    out.poses.clear();
    out.pictureVersion = world.pictureVersion();
    out.built = true;
    if (out.planWorld != &world || out.planVersion != world.treeVersion() || out.plan.empty()) {
        out.plan.clear();
        for (const auto* roots : {&world.sceneRoots(), &world.keptRoots()})
            for (const auto& root : *roots) plan(*root, out.plan);
        out.planWorld = &world;
        out.planVersion = world.treeVersion();
    }
    Builder builder(out);
    const Affine stage;
    for (std::size_t root = 0; root < out.plan.size(); root = out.plan[root].end)
        builder.visit(root, stage, 1.0f, 0, nullptr);
    // std::sort does not allocate (std::stable_sort would); `order` makes the keys unique. Most
    // frames are in order already (most pictures share a layer): those are not moved at all.
    const auto before = [](const DrawItem& p, const DrawItem& q) {
        return p.look.layer != q.look.layer ? p.look.layer < q.look.layer : p.order < q.order;
    };
    if (!std::is_sorted(out.items.begin(), out.items.end(), before))
        std::sort(out.items.begin(), out.items.end(), before);
}

bool drawsAsBuilt(const World& world, DrawList& list) {
    if (!list.built || list.planWorld != &world || list.planVersion != world.treeVersion() ||
        list.pictureVersion != world.pictureVersion())
        return false;
    for (const DrawList::PoseUse& use : list.poses) {
        if (use.child) {
            const Pose now = list.reducedMotion ? calmChildPose(*use.animator, use.child->name())
                                                : childPose(*use.animator, use.child->name());
            if (!(now == use.pose)) return false;
        } else if (!((list.reducedMotion ? calmAnimatorPose(*use.animator) : animatorPose(*use.animator)) ==
                     use.pose) ||
                   posesChildren(*use.animator) != use.posesChildren) {
            return false;
        }
    }
    // A pose that has come to its state's end as it was is held from now on: not looked at again.
    std::erase_if(list.poses, [](const DrawList::PoseUse& use) { return settled(*use.animator); });
    return true;
}

}  // namespace ll
