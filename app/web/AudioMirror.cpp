#include "AudioMirror.h"

#include "host/AudioSource.h"
#include "host/World.h"
#include "scene/BGAudio.h"

namespace ll {

std::uint32_t AudioMirror::idOf(const AudioSource& source) {
    Known& k = known_[&source];
    if (k.id == 0 || k.life.expired()) {
        // A source never seen, or a new one where a destroyed one lived.
        k.life = source.liveness();
        k.id = nextId_++;
    }
    k.seen = true;
    return k.id;
}

void AudioMirror::update(const World& world) {
    voices_.clear();
    for (const AudioSource* source : world.audioSources()) {
        if (!source->liveness() || !source->clip() || source->clip()->file.empty()) continue;
        AudioVoice v;
        v.id = idOf(*source);
        v.file = &source->clip()->file;
        v.playing = source->isPlaying();
        v.loop = source->loop();
        v.music = source->object().get<BGAudio>() != nullptr;
        v.volume = source->volume();
        v.position = source->preciseTime();
        v.length = source->clipLength();
        v.starts = source->startCount();
        voices_.push_back(v);
    }
    for (auto it = known_.begin(); it != known_.end();) {
        if (!it->second.seen) {
            it = known_.erase(it);
        } else {
            it->second.seen = false;
            ++it;
        }
    }
}

}  // namespace ll
