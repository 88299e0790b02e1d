/*
 * Turns keyframes and an animator's clock into the pose to draw. The normalized time becomes a
 * clip time, wrapped, clamped or held at rest; sampling then eases between keys, channel by
 * channel, and a transition under way blends the result toward the target state's first frame.
 * Child poses take the same path through a clip found by name, while the calm variants keep a
 * fixed layout and let only opacity change.
 */
#include "render/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "host/Animator.h"
#include "host/Diagnostics.h"
#include "host/World.h"

namespace ll {

float applyEase(Ease ease, float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return u;
        case Ease::EaseIn: return u * u * u;
        case Ease::EaseOut: {
            const float v = 1.0f - u;
            return 1.0f - v * v * v;
        }
        case Ease::EaseInOut: {
            if (u < 0.5f) return 4.0f * u * u * u;
            const float v = -2.0f * u + 2.0f;
            return 1.0f - v * v * v / 2.0f;
        }
        case Ease::Spring: {
            // Overshoots by about a tenth and settles: a friendly "boing" for buttons and items.
            constexpr float c1 = 1.70158f;
            constexpr float c3 = c1 + 1.0f;
            const float v = u - 1.0f;
            return 1.0f + c3 * v * v * v + c1 * v * v;
        }
        case Ease::Bounce: {
            constexpr float n = 7.5625f, d = 2.75f;
            // Four arcs of one parabola, which reach 1 where they join: n / (d * d) = 1 at u = 1 /
            // d. Each later subtraction centres u on its arc's low point: 0.75, 0.9375, then
            // 0.984375.
            if (u < 1.0f / d) return n * u * u;
            if (u < 2.0f / d) {
                u -= 1.5f / d;
                return n * u * u + 0.75f;
            }
            if (u < 2.5f / d) {
                u -= 2.25f / d;
                return n * u * u + 0.9375f;
            }
            u -= 2.625f / d;
            return n * u * u + 0.984375f;
        }
        case Ease::Hold: return u >= 1.0f ? 1.0f : 0.0f;
    }
    return u;
}

Pose blend(const Pose& from, const Pose& to, float w) {
    auto mix = [w](float a, float b) { return a + (b - a) * w; };
    return {mix(from.x, to.x),
            mix(from.y, to.y),
            mix(from.scaleX, to.scaleX),
            mix(from.scaleY, to.scaleY),
            mix(from.rotation, to.rotation),
            mix(from.opacity, to.opacity),
            mix(from.toCentre, to.toCentre),
            w < 0.5f ? from.layer : to.layer};
}

namespace {

float sampleTrack(const std::vector<AnimationClip::Key>& keys, float t, float rest) {
    if (keys.empty()) return rest;
    // Keys must be sorted by `at`. These two returns leave t strictly between the first and last
    // key, so the search below has a key on both sides. Before its first key a track holds that
    // key's value; `rest` serves only a track without keys.
    if (t <= keys.front().at) return keys.front().value;
    if (t >= keys.back().at) return keys.back().value;
    // The segment [k0, k1) holding t: the last key at or before t.
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const auto& k) { return v < k.at; });
    const auto& k1 = *next;
    const auto& k0 = *(next - 1);
    const float span = k1.at - k0.at;
    const float u = span > 0.0f ? (t - k0.at) / span : 1.0f;
    // Keys (0.2, 10) and (0.6, 30) at t = 0.3 give u = 0.25, so 15 when linear. The ease is the
    // earlier key's.
    return k0.value + (k1.value - k0.value) * applyEase(k0.ease, u);
}

}  // namespace

Pose AnimationClip::sample(float t) const {
    float v[kChannels];
    for (int c = 0; c < kChannels; ++c) v[c] = sampleTrack(tracks[c], t, kChannelRest[c]);
    return {v[X], v[Y], v[ScaleX], v[ScaleY], v[Rotation], v[Opacity], v[ToCentre], static_cast<int>(v[Layer])};
}

const AnimationClip* AnimationClip::child(std::string_view name) const {
    for (const ChildTrack& c : children)
        if (c.name == name) return c.clip.get();
    return nullptr;
}

float clipTime(float normalizedTime, bool loop) {
    // Written as a negation so that NaN also gives 0.
    if (!(normalizedTime > 0.0f)) return 0.0f;
    if (!loop) return std::min(normalizedTime, 1.0f);
    return normalizedTime - std::floor(normalizedTime);
}

bool loopRests(const Animator& animator) {
    const AnimatorState& state = animator.currentState();
    if (!state.loop || !(animator.normalizedTime() > 0.0f)) return false;
    const World& world = animator.world();
    if (world.loadPending()) return false;
    // In cycles of the state: when it was last touched (or began), and the cycle end it rests at.
    const double inState = animator.timeInState();
    const double untouched = std::min(inState, world.time() - world.lastTouchTime());
    const double touched = (inState - untouched) / state.length;
    // Rounding up puts the rest on a cycle's end. With a length of 2 s and a last touch 4 s into
    // the state, touched is 2 and the rest begins at cycle 5, 10 s in. A state begun after the
    // last touch has touched = 0 and rests after 3 cycles.
    const double restAt = std::ceil(touched) + kLoopCyclesBeforeRest;
    return inState / state.length >= restAt;
}

float shownClipTime(const Animator& animator) {
    const AnimatorState& state = animator.currentState();
    // Not left to clipTime, which would wrap a whole number of cycles to 0, the start rather than
    // the end.
    if (loopRests(animator)) return 1.0f;
    return clipTime(animator.normalizedTime(), state.loop);
}

namespace {

float transitionWeight(const Animator& animator, const AnimatorTransition& t) {
    // A transition of zero duration counts as complete, which also avoids dividing by zero.
    return t.duration > 0.0 ? static_cast<float>(std::min(animator.transitionElapsed() / t.duration, 1.0)) : 1.0f;
}

}  // namespace

Pose animatorPose(const Animator& animator) {
    const AnimatorState& state = animator.currentState();
    Pose pose = state.clip ? state.clip->sample(shownClipTime(animator)) : Pose{};
    if (const AnimatorTransition* t = animator.currentTransition()) {
        // The target state enters at time 0 when the transition ends, so the blend aims at its start.
        const AnimatorState& target = animator.controller().states[static_cast<size_t>(t->to)];
        const Pose to = target.clip ? target.clip->sample(0.0f) : Pose{};
        pose = blend(pose, to, transitionWeight(animator, *t));
    }
    return pose;
}

// The draw list hands the animator down to children only when this is true, so it must cover each
// case in which childPose can differ from rest.
bool posesChildren(const Animator& animator) {
    const AnimatorState& state = animator.currentState();
    if (state.clip && !state.clip->children.empty()) return true;
    if (const AnimatorTransition* t = animator.currentTransition()) {
        const AnimatorState& target = animator.controller().states[static_cast<size_t>(t->to)];
        return target.clip && !target.clip->children.empty();
    }
    return false;
}

Pose childPose(const Animator& animator, std::string_view child) {
    const AnimatorState& state = animator.currentState();
    const AnimationClip* own = state.clip ? state.clip->child(child) : nullptr;
    Pose pose = own ? own->sample(shownClipTime(animator)) : Pose{};
    if (const AnimatorTransition* t = animator.currentTransition()) {
        const AnimatorState& target = animator.controller().states[static_cast<size_t>(t->to)];
        const AnimationClip* next = target.clip ? target.clip->child(child) : nullptr;
        // One clip naming the child is enough: the other side counts as rest, so the child blends
        // into or out of its resting layout.
        if (own || next) pose = blend(pose, next ? next->sample(0.0f) : Pose{}, transitionWeight(animator, *t));
    }
    return pose;
}

namespace {

Pose calm(const AnimationClip* clip, const Animator& animator) {
    if (!clip) return Pose{};
    const AnimatorState& state = animator.currentState();
    const Pose now = clip->sample(shownClipTime(animator));
    const Pose start = clip->sample(0.0f), end = clip->sample(1.0f);
    Pose out = start;
    out.opacity = now.opacity;
    if (state.loop) return out;
    out = end;
    out.opacity = now.opacity;
    const bool moves = start.x != end.x || start.y != end.y || start.scaleX != end.scaleX ||
                       start.scaleY != end.scaleY || start.rotation != end.rotation || start.toCentre != end.toCentre;
    // Timed in seconds, not in normalized time, so the fade lasts the same whatever the state's
    // length: 0.15 s in, the factor is 0.5.
    if (moves) out.opacity *= static_cast<float>(std::clamp(animator.timeInState() / kCalmFadeSeconds, 0.0, 1.0));
    return out;
}

}  // namespace

// Reads only the current state, so a transition under way shows nothing until its target becomes
// current.
Pose calmAnimatorPose(const Animator& animator) { return calm(animator.currentState().clip.get(), animator); }

Pose calmChildPose(const Animator& animator, std::string_view child) {
    const AnimationClip* clip = animator.currentState().clip.get();
    return calm(clip ? clip->child(child) : nullptr, animator);
}

}  // namespace ll
