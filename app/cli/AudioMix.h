#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ll {

class World;
class AudioSource;
struct AudioClip;
struct Liveness;

// Mixes everything a world plays into one stereo track, frame by frame, so that an engineer can
// hear a simulated run: each playing source's clip (decoded with libsndfile: Ogg Vorbis, WAV, ...)
// at its volume, looping sources wrapping round. Silent clips add nothing.
class AudioMix {
public:
    explicit AudioMix(std::filesystem::path contentDir, int sampleRate = 44100);

    // The mixer's own gains over what the core plays (the parents' settings): the music's (the
    // sources of the music holder) and every other sound's. Both 1 by default.
    void setGains(double music, double voice) {
        musicGain_ = static_cast<float>(music);
        voiceGain_ = static_cast<float>(voice);
    }

    // Mixes the sound of the frame that World::step() has just run; call it after every step.
    void afterStep(const World& world);

    int sampleRate() const { return sampleRate_; }
    // Interleaved left/right samples from the run's start.
    const std::vector<float>& samples() const { return samples_; }
    double seconds() const {
        const std::size_t frames = samples_.size() / 2;  // left and right
        return static_cast<double>(frames) / sampleRate_;
    }

    // Writes a 16-bit stereo WAV; false with a message when it cannot.
    bool writeWav(const std::filesystem::path& file, std::string& error) const;

    // Clips that would not decode (mixed as silence), once each.
    const std::vector<std::string>& problems() const { return problems_; }

private:
    struct Decoded {
        int rate = 0;
        int channels = 0;
        std::vector<float> frames;  // interleaved
    };
    struct Voice {
        std::weak_ptr<Liveness> life;
        const AudioSource* source = nullptr;
        const AudioClip* clip = nullptr;
        double position = 0.0;
        float gain = 1.0f;
    };
    const Decoded* decode(const AudioClip& clip);
    void mix(const AudioClip& clip, bool loop, float volume, double from, double until, size_t first, size_t count);

    std::filesystem::path contentDir_;
    int sampleRate_;
    float musicGain_ = 1.0f;
    float voiceGain_ = 1.0f;
    std::vector<float> samples_;
    std::map<std::string, Decoded, std::less<>> decoded_;
    std::vector<Voice> voices_;  // the sources playing after the previous frame
    std::vector<std::string> problems_;
};

}  // namespace ll
