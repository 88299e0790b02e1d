/*
 * Maps a cue's point to its name and its threshold: animations read a fixed table of normalized
 * times, while sounds scale with the clip's length in seconds.
 */
#include "lesson/Duration.h"

#include "lesson/CueWindows.h"

namespace ll {

namespace {

// Guards the index into kAnimationThresholds, which has entries for 0 to 4 only.
bool isMember(Duration d) {
    const auto v = static_cast<std::int32_t>(d);
    return v >= 0 && v <= 4;
}

// The shared part of the two audio tables; they differ only in how far before the end `End` lies.
float audioThreshold(Duration d, float length, float endLead) {
    switch (d) {
        case Duration::Begining: return 0.0f;
        // On a 3-second clip this gives 2.5 for a song and 2.9 for an example sound.
        case Duration::End: return length - endLead;
        case Duration::OneQuarter: return length * 0.25f;
        case Duration::ThreeQuarters: return length * 0.25f * 3.0f;
        case Duration::Half: return length * 0.5f;
    }
    // Reached only by a value outside the five members, which gets the full clip length.
    return length;
}

}  // namespace

std::string_view durationName(Duration d) {
    switch (d) {
        case Duration::Begining: return "Begining";
        case Duration::End: return "End";
        case Duration::OneQuarter: return "OneQuarter";
        case Duration::ThreeQuarters: return "ThreeQuarters";
        case Duration::Half: return "Half";
    }
    return {};
}

float animationThreshold(Duration d) {
    return isMember(d) ? kAnimationThresholds[static_cast<std::int32_t>(d)] : 0.75f;
}

float songAudioThreshold(Duration d, float length) { return audioThreshold(d, length, kSongAudioEndLead); }

float exampleAudioThreshold(Duration d, float length) { return audioThreshold(d, length, kExampleAudioEndLead); }

}  // namespace ll
