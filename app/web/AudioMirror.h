#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/Ref.h"

namespace ll {

class AudioSource;
class World;

// What the page's sound layer needs to play one audio source as the core plays it.
struct AudioVoice {
    std::uint32_t id = 0;        // stable while the source lives; a new source never reuses one
    const std::string* file = nullptr;  // content-relative clip file
    bool playing = false;
    bool loop = false;
    bool music = false;          // the music holder's: the page's music gain applies, else the voices'
    float volume = 1.0f;
    double position = 0.0;       // seconds into the clip while playing
    float length = 0.0f;
    std::uint32_t starts = 0;    // grows at every start, so a restart within one frame shows
};

// Mirrors the audio sources of the world that play files, once per presented frame.
class AudioMirror {
public:
    void update(const World& world);
    const std::vector<AudioVoice>& voices() const { return voices_; }

private:
    struct Known {
        std::weak_ptr<Liveness> life;
        std::uint32_t id = 0;
        bool seen = false;
    };
    std::uint32_t idOf(const AudioSource& source);

    std::unordered_map<const AudioSource*, Known> known_;
    std::vector<AudioVoice> voices_;
    std::uint32_t nextId_ = 1;
};

}  // namespace ll
