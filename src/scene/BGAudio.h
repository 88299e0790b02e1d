#pragma once

#include "host/Component.h"
#include "host/Ref.h"

namespace ll {

// The background-music holder; its object also carries the music's audio source. The first holder
// created is kept across scene loads; every later copy destroys its own object when created, so the
// first one's music plays on.
class BGAudio : public ComponentOf<BGAudio> {
public:
    static constexpr std::string_view kTypeName = "BGAudio";

    void Awake() override;

    // The holder kept across loads, or null. Held as a reference that tests absent once the holder
    // is destroyed (with its world), so a later world never sees a dangling holder.
    static BGAudio* Instance() { return instance.get(); }

private:
    static Ref<BGAudio> instance;
};

}  // namespace ll
