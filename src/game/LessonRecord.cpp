#include "game/LessonRecord.h"

#include "host/World.h"

namespace ll {

LessonProgress* recordedLesson(World& world) {
    Settings* settings = world.attached<Settings>();
    if (!settings) return nullptr;
    // Counted instead of comparing the record whole every frame.
    if (SettingsChanges* changes = world.attached<SettingsChanges>()) ++changes->count;
    return &settings->played()[world.sceneName()];
}

}  // namespace ll
