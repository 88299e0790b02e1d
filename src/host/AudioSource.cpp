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

void AudioSource::start() {
    if (!clip_) return;
    playing_ = true;
    time_ = 0.0;
    ++starts_;
    world().trace().audio(object(), clip_->name, true, "enabled");
}

void AudioSource::stop(const char* why) {
    playing_ = false;
    time_ = 0.0;
    world().trace().audio(object(), clip_ ? std::string_view(clip_->name) : std::string_view(), false, why);
}

void AudioSource::advance(double dt) {
    if (!playing_) return;
    time_ += dt;
    const double length = clip_->length;
    if (!clipHasEnded(time_, length)) return;
    if (!loop_) {
        stop("ended");
    } else if (length > 0.0) {
        // Wrap so that a loop of n steps is back at 0 after exactly n steps.
        time_ = std::fmod(time_ + kTimeEpsilon, length) - kTimeEpsilon;
        if (time_ < 0.0) time_ = 0.0;
    }
}

}  // namespace ll
