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
    std::uint32_t id = 0;               // stable while the source lives; a new source never reuses one
    const std::string* file = nullptr;  // content-relative clip file
    bool playing = false;
    bool loop = false;
    bool music = false;  // the music holder's: the page's music gain applies, else the voices'
    float volume = 1.0f;
    double position = 0.0;  // seconds into the clip while playing
    float length = 0.0f;
    std::uint32_t starts = 0;  // grows at every start, so a restart within one frame shows
};

// Mirrors the audio sources of the world that play files, once per presented frame. The page is
// handed two things: the clip files the scene's sources can play, which change only when the
// sources do (a scene change), and the sources playing now, which are few. A source the page had
// playing and that is not among them has stopped (or is gone). A frame with the same sources as
// the last costs a look at each source, no more.
class AudioMirror {
public:
    void update(const World& world);
    // The sources that play a file and are playing now, in the world's order.
    const std::vector<AudioVoice>& playing() const { return playing_; }
    // The distinct clip files of every source that plays a file, in the order of their first source.
    const std::vector<std::string>& clips() const { return clips_; }
    // Grows whenever clips() changes.
    std::uint32_t clipsVersion() const { return clipsVersion_; }
    // Whether the last update changed anything but the positions of the sources playing: one
    // starting, restarting or stopping, a volume, or the clips.
    bool changed() const { return changed_; }

private:
    // One of the world's sources as last seen: `live` tells it from a new source at its address
    // (`life` keeps that liveness's storage, so no other can take its address).
    struct Slot {
        const AudioSource* source = nullptr;
        const Liveness* live = nullptr;
        std::weak_ptr<Liveness> life;
        std::uint32_t id = 0;  // 0: plays no file, never reported
        bool music = false;
    };
    struct Known {
        std::weak_ptr<Liveness> life;
        std::uint32_t id = 0;
        bool seen = false;
    };
    bool sameSources(const World& world) const;
    void rebuild(const World& world);
    std::uint32_t idOf(const AudioSource& source);

    std::vector<Slot> slots_;
    std::unordered_map<const AudioSource*, Known> known_;
    std::vector<AudioVoice> playing_;
    std::vector<std::string> clips_;  // copies: the clips go with the sources of the last scene
    std::uint32_t clipsVersion_ = 0;
    bool changed_ = true;
    std::vector<AudioVoice> before_;
    std::uint32_t nextId_ = 1;
};

}  // namespace ll
