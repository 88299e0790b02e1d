/*
 * Keeps one slot per audio source, in the world's order, and refills the list of playing voices
 * from those slots on every update. The slower work, numbering the sources, finding the music and
 * gathering clip files, is left to rebuild(), which runs only when sameSources() finds the slots
 * out of date. Slots hold bare source pointers, so that check has to come before they are read.
 */
#include "AudioMirror.h"

#include <algorithm>

#include "host/AudioSource.h"
#include "host/World.h"
#include "scene/BGAudio.h"

namespace ll {

std::uint32_t AudioMirror::idOf(const AudioSource& source) {
    // An address not met before gets an entry with id 0 here, so both cases below take the next
    // number. If source 3 died and another now lives at its address, the newcomer gets, say, 7.
    Known& k = known_[&source];
    if (k.id == 0 || k.life.expired()) {
        // A source never seen, or a new one where a destroyed one lived.
        k.life = source.liveness();
        k.id = nextId_++;
    }
    k.seen = true;
    return k.id;
}

bool AudioMirror::sameSources(const World& world) const {
    const std::vector<AudioSource*>& sources = world.audioSources();
    if (sources.size() != slots_.size()) return false;
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (sources[i] != slots_[i].source || sources[i]->liveness().get() != slots_[i].live) return false;
    return true;
}

void AudioMirror::rebuild(const World& world) {
    slots_.clear();
    std::vector<std::string> clips;
    for (const AudioSource* source : world.audioSources()) {
        // Sources that play no file get a slot too, with id 0; otherwise the sizes compared in
        // sameSources() would never match.
        Slot& slot = slots_.emplace_back();
        slot.source = source;
        slot.live = source->liveness().get();
        slot.life = source->liveness();
        // A clip never changes for a source, nor whether its object holds the music.
        if (!source->liveness() || !source->clip() || source->clip()->file.empty()) continue;
        slot.id = idOf(*source);
        slot.music = source->object().get<BGAudio>() != nullptr;
        const std::string& file = source->clip()->file;
        if (std::find(clips.begin(), clips.end(), file) == clips.end()) clips.push_back(file);
    }
    // Entries that idOf() did not mark in this pass are dropped, and the marks of the rest are
    // cleared for the next rebuild.
    for (auto it = known_.begin(); it != known_.end();) {
        if (!it->second.seen) {
            it = known_.erase(it);
        } else {
            it->second.seen = false;
            ++it;
        }
    }
    if (clips != clips_) {
        clips_ = std::move(clips);
        ++clipsVersion_;
    }
}

void AudioMirror::update(const World& world) {
    const std::uint32_t version = clipsVersion_;
    if (!sameSources(world)) rebuild(world);
    playing_.swap(before_);
    playing_.clear();
    for (const Slot& slot : slots_) {
        const AudioSource& source = *slot.source;
        if (slot.id == 0 || !source.isPlaying()) continue;
        AudioVoice& v = playing_.emplace_back();
        v.id = slot.id;
        // Points into the source's clip, so an entry in before_ may outlast its file; the
        // comparison below reads only id, starts and volume.
        v.file = &source.clip()->file;
        v.playing = true;
        v.loop = source.loop();
        v.music = slot.music;
        v.volume = source.volume();
        v.position = source.preciseTime();
        v.length = source.clipLength();
        v.starts = source.startCount();
    }
    changed_ = version != clipsVersion_ || playing_.size() != before_.size();
    for (std::size_t i = 0; !changed_ && i < playing_.size(); ++i) {
        const AudioVoice& a = playing_[i];
        const AudioVoice& b = before_[i];
        changed_ = a.id != b.id || a.starts != b.starts || a.volume != b.volume;
    }
}

}  // namespace ll
