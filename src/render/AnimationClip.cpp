/*
 * Reads a state's clip from JSON into one keyframe track per pose channel, and turns those tracks
 * into poses at a given moment. The parser reports its faults as it goes and hands out a clip only
 * when it found none; it also makes each track that has keys begin at time 0. Sampling picks the
 * segment around the time in each track, eases the progress through it and interpolates. The
 * animator functions choose the clip from the current state and blend towards the target state's
 * start during a transition. Nothing is kept between calls, so a pose follows from the clip and
 * the animator alone.
 */
#include "render/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "content/JsonValue.h"

#include "host/Animator.h"
#include "host/Diagnostics.h"

namespace ll {

// Progress outside 0 to 1 is clamped first, so each curve starts at 0 and ends at 1.
float applyEase(Ease ease, float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return u;
        case Ease::EaseIn: return u * u * u;
        case Ease::EaseOut: {
            const float v = 1.0f - u;
            return 1.0f - v * v * v;
        }
        // Two cubic halves that meet at u = 0.5: the first comes to 4 * 0.125 = 0.5, and the
        // second has v = 1 there and gives 1 - 1/2 = 0.5.
        case Ease::EaseInOut: {
            if (u < 0.5f) return 4.0f * u * u * u;
            const float v = -2.0f * u + 2.0f;
            return 1.0f - v * v * v / 2.0f;
        }
        case Ease::Spring: {
            // Overshoots by about a tenth and settles: a friendly "boing" for buttons and items.
            constexpr float c1 = 1.70158f;
            // c3 must stay c1 + 1 for the curve to start at 0: at u = 0, v is -1 and the sum is 1
            // - c3 + c1 = 0.
            constexpr float c3 = c1 + 1.0f;
            const float v = u - 1.0f;
            return 1.0f + c3 * v * v * v + c1 * v * v;
        }
        // Four parabolas that reach 1 at each seam, because n is d squared. At u = 1/d the first
        // gives n / d² = 1; the second dips to 0.75 at 1.5/d and is back at 0.25 + 0.75 = 1 at
        // 2/d. Changing one constant alone makes the curve jump.
        case Ease::Bounce: {
            constexpr float n = 7.5625f, d = 2.75f;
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
        // Keeps the earlier key's value for the whole segment; the step comes when the next key is
        // reached.
        case Ease::Hold: return u >= 1.0f ? 1.0f : 0.0f;
    }
    return u;
}

// The weight is not clamped here. Rotation is mixed as a plain number, so 350 to 10 degrees turns
// back through 180 rather than the short way round. At w = 0.5 exactly the layer is already q's.
Pose blend(const Pose& p, const Pose& q, float w) {
    auto mix = [w](float a, float b) { return a + (b - a) * w; };
    return {mix(p.x, q.x),
            mix(p.y, q.y),
            mix(p.scaleX, q.scaleX),
            mix(p.scaleY, q.scaleY),
            mix(p.rotation, q.rotation),
            mix(p.opacity, q.opacity),
            mix(p.toCentre, q.toCentre),
            w < 0.5f ? p.layer : q.layer};
}

namespace {

// Indexed by Channel, so the order must follow that enum, and the values must agree with the
// defaults of Pose: 1 for both scales and the opacity, 0 for the rest.
constexpr std::array<float, AnimationClip::kChannels> kRest{0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f};

// Needs the keys in time order. The first two time checks leave t strictly between the first and
// last key, so the search below finds neither begin nor end and both neighbours exist. Of two keys
// at the same time, the later one rules just after it, which makes a jump.
float sampleTrack(const std::vector<AnimationClip::Key>& keys, float t, float rest) {
    if (keys.empty()) return rest;
    if (t <= keys.front().at) return keys.front().value;
    if (t >= keys.back().at) return keys.back().value;
    // The segment [k0, k1) holding t: the last key at or before t.
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const auto& k) { return v < k.at; });
    const auto& k1 = *next;
    const auto& k0 = *(next - 1);
    const float span = k1.at - k0.at;
    const float u = span > 0.0f ? (t - k0.at) / span : 1.0f;
    // The earlier key's ease shapes the segment. Keys 0 at time 0 and 10 at time 0.5, linear, give
    // u = 0.5 and the value 5 at t = 0.25. With Spring the value runs past k1's before settling on
    // it.
    return k0.value + (k1.value - k0.value) * applyEase(k0.ease, u);
}

}  // namespace

// The cast of the layer loses nothing for a parsed clip, whose layer keys are whole numbers joined
// by Hold.
Pose AnimationClip::sample(float t) const {
    float v[kChannels];
    for (int c = 0; c < kChannels; ++c) v[c] = sampleTrack(tracks[c], t, kRest[c]);
    return {v[X], v[Y], v[ScaleX], v[ScaleY], v[Rotation], v[Opacity], v[ToCentre], static_cast<int>(v[Layer])};
}

// The returned pointer is borrowed from this clip and lasts no longer than its entry in children.
const AnimationClip* AnimationClip::child(std::string_view name) const {
    for (const ChildTrack& c : children)
        if (c.name == name) return c.clip.get();
    return nullptr;
}

// The negated test also sends NaN to 0. A time of 2.25 becomes 0.25 when looping and 1 when not; a
// looping state at exactly 1 is back at 0.
float clipTime(float normalizedTime, bool loop) {
    if (!(normalizedTime > 0.0f)) return 0.0f;
    if (!loop) return std::min(normalizedTime, 1.0f);
    return normalizedTime - std::floor(normalizedTime);
}

namespace {

// A transition without duration counts as complete, which also avoids the division by 0. Otherwise
// 0.1 elapsed of 0.4 weighs 0.25.
float transitionWeight(const Animator& animator, const AnimatorTransition& t) {
    return t.duration > 0.0 ? static_cast<float>(std::min(animator.transitionElapsed() / t.duration, 1.0)) : 1.0f;
}

}  // namespace

// A state without a clip counts as rest, on either side of a blend.
Pose animatorPose(const Animator& animator) {
    const AnimatorState& state = animator.currentState();
    Pose pose = state.clip ? state.clip->sample(clipTime(animator.normalizedTime(), state.loop)) : Pose{};
    if (const AnimatorTransition* t = animator.currentTransition()) {
        // The target state enters at time 0 when the transition ends, so the blend aims at its start.
        const AnimatorState& target = animator.controller().states[static_cast<size_t>(t->to)];
        const Pose to = target.clip ? target.clip->sample(0.0f) : Pose{};
        pose = blend(pose, to, transitionWeight(animator, *t));
    }
    return pose;
}

bool posesChildren(const Animator& animator) {
    const AnimatorState& state = animator.currentState();
    if (state.clip && !state.clip->children.empty()) return true;
    // The target counts as well, because childPose already blends towards it while the transition
    // runs.
    if (const AnimatorTransition* t = animator.currentTransition()) {
        const AnimatorState& target = animator.controller().states[static_cast<size_t>(t->to)];
        return target.clip && !target.clip->children.empty();
    }
    return false;
}

// A side that does not name the child stands in as rest. If only the target names it and starts it
// at opacity 0, a weight of 0.25 gives 1 + (0 - 1) * 0.25 = 0.75. When neither names it, both ends
// would be rest, so the blend is skipped.
Pose childPose(const Animator& animator, std::string_view child) {
    const AnimatorState& state = animator.currentState();
    const AnimationClip* own = state.clip ? state.clip->child(child) : nullptr;
    Pose pose = own ? own->sample(clipTime(animator.normalizedTime(), state.loop)) : Pose{};
    if (const AnimatorTransition* t = animator.currentTransition()) {
        const AnimatorState& target = animator.controller().states[static_cast<size_t>(t->to)];
        const AnimationClip* next = target.clip ? target.clip->child(child) : nullptr;
        if (own || next) pose = blend(pose, next ? next->sample(0.0f) : Pose{}, transitionWeight(animator, *t));
    }
    return pose;
}

namespace {

struct EaseName {
    const char* name;
    Ease ease;
};
// The fault message for "ease" in parseClip spells out the same names, so a new entry has to be
// added there too.
constexpr EaseName kEases[] = {{"linear", Ease::Linear},       {"easeIn", Ease::EaseIn}, {"easeOut", Ease::EaseOut},
                               {"easeInOut", Ease::EaseInOut}, {"spring", Ease::Spring}, {"bounce", Ease::Bounce},
                               {"hold", Ease::Hold}};

// The type is tested first, so that only a number is read as a double.
bool finite(const JsonValue& v) { return v.is_number() && std::isfinite(v.get<double>()); }

}  // namespace

namespace {

std::shared_ptr<AnimationClip> parseClip(const JsonValue& value, Diagnostics& faults, const std::string& place,
                                         bool withChildren);

}  // namespace

// Children are allowed at this level only: parseClip calls itself for their tracks with
// withChildren off, which ends the recursion after one step.
std::shared_ptr<const AnimationClip> parseAnimationClip(const JsonValue& value, Diagnostics& faults,
                                                        const std::string& place) {
    return parseClip(value, faults, place, true);
}

namespace {

// Faults are gathered rather than stopping at the first, so one run can report many of them. Only
// a value that is no object, or a clip without keys, ends the reading early.
std::shared_ptr<AnimationClip> parseClip(const JsonValue& value, Diagnostics& faults, const std::string& place,
                                         bool withChildren) {
    if (!value.is_object()) {
        faults.error(place, "a clip is an object {\"keys\": [...]}");
        return nullptr;
    }
    bool ok = true;
    auto fail = [&](const std::string& where, const std::string& message) {
        faults.error(where, message);
        ok = false;
    };
    // A lambda further down is also named fail and hides this one; the second name lets it reach
    // the outer function.
    const auto& failAt = fail;
    for (const auto& [key, v] : value.items())
        if (key != "keys" && !(withChildren && key == "children")) fail(place + "/" + std::string(key), "unknown field");
    std::vector<AnimationClip::ChildTrack> children;
    if (auto c = value.find("children"); withChildren && c != value.end()) {
        if (!c->is_object()) {
            fail(place + "/children", "the children's tracks are an object {\"NAME\": {\"keys\": [...]}}");
        } else {
            for (const auto& [name, track] : c->items()) {
                const std::string cp = place + "/children/" + std::string(name);
                if (name.empty() || name.find('/') != std::string::npos) {
                    fail(cp, "a child's track is named after a child of the object (a name without '/')");
                    continue;
                }
                // The nested call has already reported its own faults, so here only the flag is
                // cleared.
                if (auto clip = parseClip(track, faults, cp, false))
                    children.push_back({std::string(name), std::move(clip)});
                else
                    ok = false;
            }
        }
    }
    auto keys = value.find("keys");
    if (keys == value.end() || !keys->is_array() || keys->empty()) {
        fail(place + "/keys", "a clip needs at least one keyframe");
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    float previous = 0.0f;
    for (std::size_t i = 0; i < keys->size(); ++i) {
        const JsonValue& k = (*keys)[i];
        // The keyframe's place, made only for a message.
        const auto kp = [&] { return place + "/keys/" + std::to_string(i); };
        if (!k.is_object()) {
            fail(kp(), "a keyframe is an object {at, x, y, scale, rotation, opacity, toCentre, layer, ease}");
            continue;
        }
        float at = 0.0f;
        auto atField = k.find("at");
        // The order of the tests matters: the field must exist and be a finite number before its
        // range is read. A key that fails here is skipped and leaves `previous` as it was.
        if (atField == k.end() || !finite(*atField) || atField->get<double>() < 0.0 || atField->get<double>() > 1.0) {
            fail(kp() + "/at", "a keyframe's time is a normalized time from 0 to 1");
            continue;
        }
        at = atField->get<float>();
        // Equal times pass and make a step. `previous` moves on even after a fault, so times 0,
        // 0.5, 0.3, 0.4 report only the 0.3.
        if (i > 0 && at < previous) fail(kp() + "/at", "keyframes go in time order");
        previous = at;
        Ease ease = Ease::Linear;
        // Captures `at` and `ease` by reference, which is why the ease is looked up before the
        // loop over the fields: their order in the JSON then makes no difference.
        auto add = [&](int channel, float v) { clip->tracks[static_cast<size_t>(channel)].push_back({at, v, ease}); };
        if (auto e = k.find("ease"); e != k.end()) {
            const EaseName* found = nullptr;
            if (e->is_string())
                for (const EaseName& n : kEases)
                    if (e->get<std::string>() == n.name) found = &n;
            if (!found)
                fail(kp() + "/ease", "must be one of linear, easeIn, easeOut, easeInOut, spring, bounce, hold");
            else
                ease = found->ease;
        }
        for (const auto& [key, v] : k.items()) {
            // The field's place, made only for a message.
            const auto fail = [&, key = key](const char* message) { failAt(kp() + "/" + std::string(key), message); };
            if (key == "at" || key == "ease") continue;
            // One number sets both axes: 1.2 adds a key of 1.2 to ScaleX and another to ScaleY.
            if (key == "scale") {
                if (finite(v)) {
                    add(AnimationClip::ScaleX, v.get<float>());
                    add(AnimationClip::ScaleY, v.get<float>());
                } else if (v.is_array() && v.size() == 2 && finite(v[0]) && finite(v[1])) {
                    add(AnimationClip::ScaleX, v[0].get<float>());
                    add(AnimationClip::ScaleY, v[1].get<float>());
                } else {
                    fail("must be a number or [x, y]");
                }
                continue;
            }
            // Pushed straight to the track instead of through add, which would attach the
            // keyframe's own ease.
            if (key == "layer") {
                // Layers step from key to key.
                if (!finite(v) || v.get<double>() != std::floor(v.get<double>()) || std::abs(v.get<double>()) > 1000.0)
                    fail("must be a whole number from -1000 to 1000");
                else
                    clip->tracks[AnimationClip::Layer].push_back({at, v.get<float>(), Ease::Hold});
                continue;
            }
            int channel = -1;
            bool unit = false;  // limited to 0..1
            if (key == "x") channel = AnimationClip::X;
            else if (key == "y") channel = AnimationClip::Y;
            else if (key == "rotation") channel = AnimationClip::Rotation;
            else if (key == "opacity") channel = AnimationClip::Opacity, unit = true;
            else if (key == "toCentre") channel = AnimationClip::ToCentre, unit = true;
            if (channel < 0) {
                fail("unknown field");
                continue;
            }
            if (!finite(v) || (unit && (v.get<double>() < 0.0 || v.get<double>() > 1.0))) {
                fail(unit ? "must be a number from 0 to 1" : "must be a number");
                continue;
            }
            add(channel, v.get<float>());
        }
    }
    // Past this point each keyframe is an object with a valid time and, if given, a known ease
    // name. The code below relies on that when it reads the first one without checks.
    if (!ok) return nullptr;
    // A channel first set after 0 moves there from rest, eased as the clip's key at 0 says.
    Ease startEase = Ease::Linear;
    if (const JsonValue& first = keys->front(); first.contains("ease") && first["at"].get<double>() == 0.0)
        for (const EaseName& n : kEases)
            if (first["ease"].get<std::string>() == n.name) startEase = n.ease;
    // A lone key x = 100 at 0.5 becomes the track 0 at 0, 100 at 0.5, so a linear start gives 50
    // at 0.25. Without the added key, sampleTrack would return 100 from the beginning. Empty
    // tracks stay empty and read as rest.
    for (int c = 0; c < AnimationClip::kChannels; ++c) {
        auto& track = clip->tracks[static_cast<size_t>(c)];
        if (!track.empty() && track.front().at > 0.0f)
            track.insert(track.begin(), {0.0f, kRest[static_cast<size_t>(c)], c == AnimationClip::Layer ? Ease::Hold : startEase});
    }
    clip->children = std::move(children);
    return clip;
}

}  // namespace

}  // namespace ll
