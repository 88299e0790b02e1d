#include "scene/BGAudio.h"

#include "host/World.h"

namespace ll {

Ref<BGAudio> BGAudio::instance;

void BGAudio::Awake() {
    if (instance && instance.get() != this) {
        // A destroy requested in a creation hook keeps the copy from ever starting or playing.
        world().destroy(object());
        return;
    }
    instance = this;
    world().keepAcrossLoads(object());
}

}  // namespace ll
