#pragma once

#include <cstdint>
#include <string_view>

namespace ll {

// Where in an animation or a sound a cue fires. Lesson controllers nest it as `Duration`.
enum class Duration : std::int32_t {
    Begining = 0,
    End = 1,
    OneQuarter = 2,
    ThreeQuarters = 3,
    Half = 4,
};

// Normalized-time thresholds of animation cues, indexed by the member's value.
inline constexpr float kAnimationThresholds[] = {0.0f, 0.8f, 0.25f, 0.75f, 0.5f};

// The member's name as it appears in cue keys; empty for a value outside the five members.
std::string_view durationName(Duration duration);

// Threshold of an animation cue in normalized time (0.75 for a value outside the members).
float animationThreshold(Duration duration);

// Threshold in seconds of a song or number audio cue on a clip of `length` seconds: `End` is half a
// second before the end (negative for clips under 0.5 s, so it fires as soon as the sound plays).
float songAudioThreshold(Duration duration, float length);

// Threshold in seconds of an example audio cue: as above, with `End` a tenth of a second before the end.
float exampleAudioThreshold(Duration duration, float length);

}  // namespace ll
