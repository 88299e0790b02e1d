/*
 * Tracks when a sound starts and ends by counting the World's steps. Enabling leads to start,
 * which notes the current advance, and schedule queues the step at which the clip ends, where
 * fireDue stops it. A looping clip queues no end; preciseTime wraps its position instead.
 */
#include "host/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "host/Object.h"
#include "host/World.h"

namespace ll {

AudioSource::AudioSource(Settings s)
    : clip_(std::move(s.clip)),
      volume_(std::clamp(s.volume, 0.0f, 1.0f)),
      loop_(s.loop),
      playWhenEnabled_(s.playWhenEnabled),
      enabled_(s.enabled) {}

void AudioSource::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled) {
        if (playWhenEnabled_) start();
    } else if (playing_) {
        stop("disabled");
    }
}

void AudioSource::setVolume(float volume) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (volume == volume_) return;
    volume_ = volume;
    world().trace().volume(object(), volume_);
}

void AudioSource::startIfEnabled() {
    if (enabled_ && playWhenEnabled_ && !playing_) start();
}

std::int64_t AudioSource::stepsPlayed() const { return world().advances() - startedAt_; }

double AudioSource::preciseTime() const {
    if (!playing_) return 0.0;
    const double time = static_cast<double>(stepsPlayed()) * world().options().step;
    const double length = clip_->length;
    if (!loop_ || length <= 0.0 || time + kTimeEpsilon < length) return time;
    // Wrapped so that a loop of n steps is back at 0 after exactly n steps.
    return std::max(0.0, std::fmod(time + kTimeEpsilon, length) - kTimeEpsilon);
}

void AudioSource::start() {
    // Without a clip playing_ stays false, which is what lets preciseTime and schedule use clip_
    // unchecked after their own tests.
    if (!clip_) return;
    playing_ = true;
    startedAt_ = world().advances();
    ++starts_;
    world().trace().audio(object(), clip_->name, true, "enabled");
    schedule();
}

void AudioSource::stop(const char* why) {
    playing_ = false;
    ++stamp_;
    world().trace().audio(object(), clip_ ? std::string_view(clip_->name) : std::string_view(), false, why);
}

void AudioSource::schedule() {
    ++stamp_;
    if (!playing_ || loop_) return;
    // The first step at which the time played reaches the clip's length.
    const double step = world().options().step;
    const double length = clip_->length;
    if (!(length / step < 1e15)) return;  // never, within any run
    auto ended = [&](std::int64_t n) { return clipHasEnded(static_cast<double>(n) * step, length); };
    // Begins below the quotient and steps up to the exact end: 1 s at 0.3 s a step starts at 2 and
    // ends at 4. The minimum of 1 makes even a clip of length 0 last one step.
    std::int64_t n = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(length / step)) - 1);
    while (n > 1 && ended(n - 1)) --n;
    while (!ended(n)) ++n;
    world().queueDue(startedAt_ + n, *this, stamp_);
}

void AudioSource::fireDue() {
    // enabled_ stays true after the end, so replaying through setEnabled takes false and then
    // true; true alone returns early.
    if (playing_ && !loop_) stop("ended");
}

}  // namespace ll
