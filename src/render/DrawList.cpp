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
    // Items go to `items`, the poses that may move to `poses`; `next` is the first item's order.
    Builder(const DrawList& list, std::vector<DrawItem>& items, std::vector<DrawList::PoseUse>& poses,
            std::uint32_t next = 0)
        : plan_(list.plan), items_(items), poses_(poses), next_(next), calm_(list.reducedMotion) {}

    // `posing`: the parent's animator when its state poses children (AnimationClip::children).
    void visit(std::size_t node, const Affine& parent, float parentOpacity, int parentLift, const Animator* posing) {
        const std::uint32_t first = next_;
        const std::size_t posesBefore = poses_.size();
        visitOne(node, parent, parentOpacity, parentLift, posing);
        // The poses this object applied (pushed before its children's) learn how it was reached
        // and which items its subtree drew.
        for (std::size_t k = posesBefore; k < poses_.size() && poses_[k].node == node; ++k) {
            DrawList::PoseUse& use = poses_[k];
            use.parent = parent;
            use.parentOpacity = parentOpacity;
            use.parentLift = parentLift;
            use.posing = posing;
            use.firstOrder = first;
            use.endOrder = next_;
        }
    }

private:
    void visitOne(std::size_t node, const Affine& parent, float parentOpacity, int parentLift, const Animator* posing) {
        Object& o = *plan_[node].object;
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
            const Pose pose = calm_ ? calmChildPose(*posing, o.name()) : childPose(*posing, o.name());
            if (!settled(*posing)) poses_.push_back(poseUse(posing, &o, pose, false, node));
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
            const Pose pose = calm_ ? calmAnimatorPose(*animator) : animatorPose(*animator);
            if (!settled(*animator))
                poses_.push_back(poseUse(animator, nullptr, pose, ll::posesChildren(*animator), node));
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
                items_.push_back({world, opacity, v->look(), v->text(), v->picture(), v->line(), &o, next_++});
                items_.back().look.layer += lift;
            }
        }
        const Animator* posesChildren = animator && ll::posesChildren(*animator) ? animator : nullptr;
        for (std::size_t child = node + 1; child < plan_[node].end; child = plan_[child].end)
            visit(child, world, opacity, lift, posesChildren);
    }

    static DrawList::PoseUse poseUse(const Animator* animator, const Object* child, const Pose& pose,
                                     bool posesChildren, std::size_t node) {
        DrawList::PoseUse use;
        use.animator = animator;
        use.child = child;
        use.pose = pose;
        use.posesChildren = posesChildren;
        use.node = static_cast<std::uint32_t>(node);
        return use;
    }

    const std::vector<DrawList::Node>& plan_;
    std::vector<DrawItem>& items_;
    std::vector<DrawList::PoseUse>& poses_;
    std::uint32_t next_ = 0;
    bool calm_ = false;  // poses drawn calm, for reduced motion
};

// Whether the pose `use` applied is the one its animator gives now (drawn calm or not).
bool poseHolds(const DrawList::PoseUse& use, bool calm) {
    if (use.child)
        return (calm ? calmChildPose(*use.animator, use.child->name()) : childPose(*use.animator, use.child->name())) ==
               use.pose;
    return (calm ? calmAnimatorPose(*use.animator) : animatorPose(*use.animator)) == use.pose &&
           posesChildren(*use.animator) == use.posesChildren;
}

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

// Whether the list was built from this world as its counters stand now (all but the poses).
bool builtOnThese(const World& world, const DrawList& list) {
    return list.built && list.planWorld == &world && list.planVersion == world.treeVersion() &&
           list.pictureVersion == world.pictureVersion() && (list.forHits || list.lookVersion == world.lookVersion());
}

}  // namespace

void buildDrawList(const World& world, DrawList& out) {
    out.items.clear();
    out.poses.clear();
    out.pictureVersion = world.pictureVersion();
    out.lookVersion = world.lookVersion();
    out.built = true;
    if (out.planWorld != &world || out.planVersion != world.treeVersion() || out.plan.empty()) {
        out.plan.clear();
        for (const auto* roots : {&world.sceneRoots(), &world.keptRoots()})
            for (const auto& root : *roots) plan(*root, out.plan);
        out.planWorld = &world;
        out.planVersion = world.treeVersion();
    }
    Builder builder(out, out.items, out.poses);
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
    out.atOrder.resize(out.items.size());
    for (std::size_t i = 0; i < out.items.size(); ++i) out.atOrder[out.items[i].order] = static_cast<std::uint32_t>(i);
}

bool drawsAsBuilt(const World& world, DrawList& list) {
    if (!builtOnThese(world, list)) return false;
    for (const DrawList::PoseUse& use : list.poses)
        if (!poseHolds(use, list.reducedMotion)) return false;
    // A pose that has come to its state's end as it was is held from now on: not looked at again.
    std::erase_if(list.poses, [](const DrawList::PoseUse& use) { return settled(*use.animator); });
    return true;
}

bool posesRest(const DrawList& list) {
    for (const DrawList::PoseUse& use : list.poses) {
        const Animator& a = *use.animator;
        if (settled(a)) continue;
        // A looping state drawn calm holds still; otherwise it holds still once it rests.
        if (a.currentState().loop && !a.currentTransition() && (list.reducedMotion || loopRests(a))) continue;
        return false;
    }
    return true;
}

DrawRefresh refreshDrawList(const World& world, DrawList& list) {
    list.patched.clear();
    if (!builtOnThese(world, list)) {
        buildDrawList(world, list);
        return DrawRefresh::Rebuilt;
    }
    std::vector<DrawList::PoseUse>& fresh = list.freshPoses;
    fresh.clear();
    const std::vector<DrawList::PoseUse>& poses = list.poses;
    for (std::size_t k = 0; k < poses.size();) {
        const DrawList::PoseUse& use = poses[k];
        if (poseHolds(use, list.reducedMotion)) {
            fresh.push_back(use);
            ++k;
            continue;
        }
        // The subtree of the object whose pose moved, drawn again from how it was reached. Poses
        // are listed depth first, so those of the subtree follow on from here; the object's own
        // ones kept already (a pose of it that still holds) are dropped, as the visit lists them.
        const std::uint32_t node = use.node, end = list.plan[node].end;
        while (!fresh.empty() && fresh.back().node >= node && fresh.back().node < end) fresh.pop_back();
        list.freshItems.clear();
        const std::uint32_t first = use.firstOrder, count = use.endOrder - use.firstOrder;
        Builder(list, list.freshItems, fresh, first)
            .visit(node, use.parent, use.parentOpacity, use.parentLift, use.posing);
        if (list.freshItems.size() != count) {
            buildDrawList(world, list);  // an item appeared or vanished
            return DrawRefresh::Rebuilt;
        }
        for (const DrawItem& item : list.freshItems) {
            const std::uint32_t at = list.atOrder[item.order];
            if (list.items[at].look.layer != item.look.layer) {
                buildDrawList(world, list);  // the order of drawing changes
                return DrawRefresh::Rebuilt;
            }
            list.items[at] = item;
            list.patched.push_back(at);
        }
        while (k < poses.size() && poses[k].node >= node && poses[k].node < end) ++k;
    }
    std::erase_if(fresh, [](const DrawList::PoseUse& use) { return settled(*use.animator); });
    list.poses.swap(fresh);
    return list.patched.empty() ? DrawRefresh::Kept : DrawRefresh::Patched;
}

}  // namespace ll
