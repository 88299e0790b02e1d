/*
 * Builds a stereo track alongside a simulated world. After a world step, the playing sources are
 * read over the span just simulated and added into one growing interleaved buffer, with clips
 * decoded on first use and cached by file name. The list of sources heard in one call is kept for
 * the next, so that a sound ending between two calls still gets its last stretch. Samples are
 * summed without a limit while mixing and clamped when the WAV is written.
 */
#include "AudioMix.h"

#include <algorithm>
#include <cmath>

#include <sndfile.h>

#include "content/SceneFileReader.h"
#include "host/AudioSource.h"
#include "host/World.h"
#include "scene/BGAudio.h"

namespace ll {

namespace fs = std::filesystem;

AudioMix::AudioMix(fs::path contentDir, int sampleRate) : contentDir_(std::move(contentDir)), sampleRate_(sampleRate) {}

// Null means nothing to mix. The cache entry is made before decoding is tried, so a failed clip
// leaves an empty entry: later calls return null from it without opening the file or reporting the
// problem again. Returned pointers stay valid as more clips arrive, because std::map does not move
// its elements.
const AudioMix::Decoded* AudioMix::decode(const AudioClip& clip) {
    if (clip.file.empty()) return nullptr;
    auto it = decoded_.find(clip.file);
    if (it != decoded_.end()) return it->second.frames.empty() ? nullptr : &it->second;
    Decoded& d = decoded_[clip.file];
    if (!clip.samples.empty() && clip.sampleRate > 0 && clip.channels > 0) {
        // Samples the clip already carries are used as they are, and no file is opened.
        d = {clip.sampleRate, clip.channels, clip.samples};
        return &d;
    }
    std::string why;
    auto path = resolveAssetPath(contentDir_, clip.file, why);
    SF_INFO info{};
    SNDFILE* file = path ? sf_open(path->string().c_str(), SFM_READ, &info) : nullptr;
    if (!file) {
        problems_.push_back(clip.file + ": " + (path ? std::string(sf_strerror(nullptr)) : why));
        return nullptr;
    }
    if (info.frames == SF_COUNT_MAX || info.frames < 0 || info.channels <= 0) {
        // A file cut short: taken at its word it would be millions of years of sound.
        sf_close(file);
        problems_.push_back(clip.file + ": its length is unknown (the file is cut short or damaged)");
        return nullptr;
    }
    d.rate = info.samplerate;
    d.channels = info.channels;
    d.frames.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t got = sf_readf_float(file, d.frames.data(), info.frames);
    sf_close(file);
    // Shrinks to the frames really read, which may be fewer than the header promised.
    d.frames.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0)) * static_cast<size_t>(info.channels));
    if (d.frames.empty() || d.rate <= 0) {
        problems_.push_back(clip.file + ": no sound could be decoded");
        d.frames.clear();
        return nullptr;
    }
    return &d;
}

// Adds `count` output frames from output frame `first`, reading the clip from position `from`
// (seconds) on; a clip that does not loop stops at `until` (its end).
void AudioMix::mix(const AudioClip& clip, bool loop, float volume, double from, double until, size_t first,
                   size_t count) {
    // Decoding comes before the volume test, so a clip that cannot be decoded is reported even
    // when it is muted.
    const Decoded* d = decode(clip);
    if (!d || volume <= 0.0f) return;
    const size_t clipFrames = d->frames.size() / static_cast<size_t>(d->channels);
    const double length = static_cast<double>(clipFrames) / d->rate;
    for (size_t j = 0; j < count; ++j) {
        double pos = from + static_cast<double>(j) / sampleRate_;
        if (loop) {
            pos = std::fmod(pos, length);
            // fmod keeps the sign of its input, so a negative position is brought round to the
            // clip's tail: -0.25 s in a 2 s clip becomes 1.75 s.
            if (pos < 0.0) pos += length;
        } else if (pos >= until || pos >= length) {
            break;
        }
        // The sound had not begun yet at this output frame. Later ones may still reach it, hence
        // no break.
        if (pos < 0.0) continue;
        // Linear interpolation between the clip's own frames.
        const double at = pos * d->rate;
        // For at = 10.25 the frames are 10 and 11 with w = 0.25, so samples 0.2 and 0.6 give 0.3.
        // Past the last frame a loop blends into frame 0, while a single play holds the last
        // frame.
        const size_t i0 = std::min(static_cast<size_t>(at), clipFrames - 1);
        const size_t i1 = loop ? (i0 + 1) % clipFrames : std::min(i0 + 1, clipFrames - 1);
        const float w = static_cast<float>(at - static_cast<double>(i0));
        auto frame = [&](size_t i, int c) {
            return d->frames[i * static_cast<size_t>(d->channels) + static_cast<size_t>(c)];
        };
        // A mono clip feeds both sides; channels after the second are ignored.
        const int right = d->channels > 1 ? 1 : 0;
        const float l = frame(i0, 0) + (frame(i1, 0) - frame(i0, 0)) * w;
        const float r = frame(i0, right) + (frame(i1, right) - frame(i0, right)) * w;
        samples_[2 * (first + j)] += l * volume;
        samples_[2 * (first + j) + 1] += r * volume;
    }
}

void AudioMix::afterStep(const World& world) {
    // This frame covers world time [t, t + step): the sources moved on over it.
    const double step = world.options().step;
    // Both ends are rounded from world time instead of adding a rounded length, so rounding errors
    // do not build up over a long run.
    const auto first = static_cast<size_t>(std::llround(world.time() * sampleRate_));
    const auto end = static_cast<size_t>(std::llround((world.time() + step) * sampleRate_));
    if (end <= first) return;
    if (samples_.size() < 2 * end) samples_.resize(2 * end, 0.0f);
    const size_t count = end - first;

    std::vector<Voice> playing;
    world.forEachObject([&](Object& o) {
        for (const auto& c : o.components()) {
            const auto* s = componentCast<AudioSource>(c.get());
            if (!s || !s->isPlaying() || !s->clip()) continue;
            const double now = s->preciseTime();
            const float gain = o.get<BGAudio>() ? musicGain_ : voiceGain_;
            // The source's time is already that of the frame's end, so reading starts one step
            // earlier. With now = 0.005 and a step of 0.02, a clip that does not loop starts at
            // -0.015 and its first 15 ms of output are skipped.
            mix(*s->clip(), s->loop(), s->volume() * gain, now - step, s->clip()->length, first, count);
            playing.push_back({s->liveness(), s, s->clip(), now, gain});
        }
    });
    // A source that reached its end during the frame still sounded up to that end.
    for (const Voice& v : voices_) {
        // The expiry test must come first: source is a raw pointer and may be followed only while
        // its object lives.
        if (v.life.expired() || v.source->isPlaying() || !v.source->enabled() || v.source->clip() != v.clip) continue;
        // Resumes where the previous call left off: a 1 s clip last seen at 0.99 s adds its final
        // 10 ms.
        mix(*v.clip, false, v.source->volume() * v.gain, v.position, v.clip->length, first, count);
    }
    voices_ = std::move(playing);
}

bool AudioMix::writeWav(const fs::path& file, std::string& error) const {
    SF_INFO info{};
    info.samplerate = sampleRate_;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(file.string().c_str(), SFM_WRITE, &info);
    if (!out) {
        error = file.string() + ": cannot write the audio: " + sf_strerror(nullptr);
        return false;
    }
    // Overlapping sounds can sum past full scale, such as 0.8 + 0.6 = 1.4, which is written as
    // 1.0. The clamp works on a copy, so samples() keeps the raw sums.
    std::vector<float> clipped(samples_.size());
    std::transform(samples_.begin(), samples_.end(), clipped.begin(),
                   [](float v) { return std::clamp(v, -1.0f, 1.0f); });
    const auto frames = static_cast<sf_count_t>(clipped.size() / 2);
    const bool ok = sf_writef_float(out, clipped.data(), frames) == frames;
    sf_close(out);
    if (!ok) error = file.string() + ": the audio was not written in full";
    return ok;
}

}  // namespace ll
