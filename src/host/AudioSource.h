#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/Component.h"
#include "host/World.h"

namespace ll {

// A sound: its length in seconds (read from the file, or given for a silent clip) and, when it
// comes from a file, the decoded samples that the platform plays or mixes.
struct AudioClip {
    std::string name;
    std::string file;  // relative to the content folder; empty for a silent clip
    // As written: the scene file's decimal, or the file's sample frames over its rate, in double
    // precision, so that a length falling on a frame is not rounded past it.
    double length = 0.0;
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved, may be empty (silent, or not decoded)
};

// The one rule for the end of a clip: it has ended in the first frame whose time, counted from the
// clip's start, has reached its length as written. `timeSinceStart` is a count of steps times the step
// (or a sum of steps), so it is allowed the rounding of such a time (kTimeEpsilon) and no more.
inline bool clipHasEnded(double timeSinceStart, double length) { return timeSinceStart + kTimeEpsilon >= length; }

// A source keeps the step at which its clip started rather than moving on every frame; the World
// calls it back at the step where a clip that does not loop ends.
class AudioSource : public ComponentOf<AudioSource> {
public:
    static constexpr std::string_view kTypeName = "AudioSource";

    struct Settings {
        std::shared_ptr<const AudioClip> clip;
        float volume = 1.0f;
        bool loop = false;
        bool playWhenEnabled = true;
        bool enabled = false;
    };
    explicit AudioSource(Settings settings);

    const AudioClip* clip() const { return clip_.get(); }
    const std::shared_ptr<const AudioClip>& sharedClip() const { return clip_; }
    // The length in single precision, as the lesson logic's cue checks compare it with time().
    float clipLength() const { return clip_ ? static_cast<float>(clip_->length) : 0.0f; }

    bool enabled() const { return enabled_; }
    // Enabling a disabled source that plays when enabled starts its clip from 0; enabling an
    // enabled one changes nothing; disabling stops it.
    void setEnabled(bool enabled);

    float volume() const { return volume_; }
    void setVolume(float volume);
    bool loop() const { return loop_; }
    bool playWhenEnabled() const { return playWhenEnabled_; }

    bool isPlaying() const { return playing_; }
    // How many times the clip has started: a platform that plays the sound tells a restart by it.
    std::uint32_t startCount() const { return starts_; }
    // Position in seconds while playing.
    float time() const { return static_cast<float>(preciseTime()); }
    double preciseTime() const;

    // Starts the clip when the scene begins, if the source is enabled and plays when enabled.
    void startIfEnabled();

private:
    friend class World;
    void start();
    void stop(const char* why);
    // Steps of the World since the clip started.
    std::int64_t stepsPlayed() const;
    // Queues the step at which a clip that does not loop ends.
    void schedule();
    // At the queued step: the clip has reached its end.
    void fireDue();

    std::shared_ptr<const AudioClip> clip_;
    float volume_;
    bool loop_;
    bool playWhenEnabled_;
    bool enabled_;
    bool playing_ = false;
    std::int64_t startedAt_ = 0;  // the World's advance count when the clip started
    std::uint32_t starts_ = 0;
    int order_ = 0;  // place among the World's sources, for the order of events
    std::uint32_t stamp_ = 0;
};

}  // namespace ll
