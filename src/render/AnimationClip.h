#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ll {

class Animator;

// How a keyframe moves on to the next one.
enum class Ease { Linear, EaseIn, EaseOut, EaseInOut, Spring, Bounce, Hold };

// Maps the progress u in [0, 1] of a segment to its eased progress (Spring overshoots above 1).
float applyEase(Ease ease, float u);

// What a clip does to an object at one moment, relative to its resting layout: the offset is added
// to its local position, the scale multiplies its local scale, the rotation (degrees) is added,
// the opacity multiplies. `toCentre` moves the object's world position that fraction of the way to
// the stage centre (0 stays put, 1 lands on the centre), before the offset. `layer` lifts the
// object's pictures and those of its subtree by that many draw layers (an item zoomed into a close-up
// comes in front of the backdrop plane); it steps, it never blends.
struct Pose {
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotation = 0.0f;
    float opacity = 1.0f;
    float toCentre = 0.0f;
    int layer = 0;

    friend bool operator==(const Pose&, const Pose&) = default;
    bool isRest() const {
        return x == 0.0f && y == 0.0f && scaleX == 1.0f && scaleY == 1.0f && rotation == 0.0f && opacity == 1.0f &&
               toCentre == 0.0f && layer == 0;
    }
};

// Each channel of a pose blended from `from` to `to` by w (0 gives `from`, 1 gives `to`); the layer
// is the nearer pose's.
Pose blend(const Pose& from, const Pose& to, float w);

// Keyframes over the channels of a pose, timed in the state's normalized time (0 = its start,
// 1 = its end). Each channel has its own track, made of the keyframes that set it: it starts from
// rest at 0 unless a key at 0 sets it, and holds its last key's value after it. A channel that no
// keyframe sets stays at rest.
struct AnimationClip {
    enum Channel { X, Y, ScaleX, ScaleY, Rotation, Opacity, ToCentre, Layer, kChannels };
    struct Key {
        float at = 0.0f;
        float value = 0.0f;
        Ease ease = Ease::Linear;  // from this key to the next
    };
    std::array<std::vector<Key>, kChannels> tracks;
    // Tracks for children of the animated object, by name: a state can show or move a child's
    // pictures (an example that appears beside an item while it sings) without an animator of its own.
    struct ChildTrack {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;
    };
    std::vector<ChildTrack> children;

    // The pose at a clip time in [0, 1].
    Pose sample(float t) const;
    // The track of the named child, or null.
    const AnimationClip* child(std::string_view name) const;
};

// Each channel's value at rest (no offset, scale 1, opacity 1), which a track starts from.
inline constexpr std::array<float, AnimationClip::kChannels> kChannelRest{0.0f, 0.0f, 1.0f, 1.0f,
                                                                          0.0f, 1.0f, 0.0f, 0.0f};

// The clip time of a state at a normalized time: looping states wrap, others hold their end.
float clipTime(float normalizedTime, bool loop);

// The pose of an animator's object now: its current state's clip at the state's time; during a
// transition, blended from that pose to the target state's start pose over the transition.
Pose animatorPose(const Animator& animator);
// A looping state rests once this many whole cycles have played since the later of its start and
// the stage's last touch: it holds the pose of that cycle's end until the next touch, then goes on
// from its own clock. Nothing rests while a scene loads (its spinner tells the child to wait).
inline constexpr int kLoopCyclesBeforeRest = 3;
// Whether the animator's current state loops and has come to that rest.
bool loopRests(const Animator& animator);
// The clip time an animator's current state shows now, with that rest.
float shownClipTime(const Animator& animator);

// The pose that an animator's current state (blended through a transition like animatorPose)
// gives a child of its object: rest for a child that neither state's clip names.
Pose childPose(const Animator& animator, std::string_view child);
// The same poses with reduced motion (a parent's or the system's choice): nothing moves, scales or
// turns on the way. A looping state (a wiggle, a pulse) holds still at its cycle's start; any other state shows
// its end layout at once (a zoom lands where it goes) and, when its clip moves at all, fades in
// over its first kCalmFadeSeconds. Opacity keys still play: a fade is already calm. Only the
// drawing changes: the states, their times and every cue stay as they are.
inline constexpr double kCalmFadeSeconds = 0.3;
Pose calmAnimatorPose(const Animator& animator);
Pose calmChildPose(const Animator& animator, std::string_view child);

// Whether the current state, or the target of a transition under way, poses any child at all.
bool posesChildren(const Animator& animator);

}  // namespace ll
