/*
 * Fills one new registry by passing it to the registration function of each area in turn, host
 * first, and returns it by value, so each caller gets its own.
 */
#include "content/ComponentRegistry.h"
#include "game/GameComponents.h"
#include "lesson/LessonComponents.h"
#include "navigation/NavigationComponents.h"
#include "render/Visual.h"
#include "scene/SceneComponents.h"

namespace ll {

ComponentRegistry makeStandardRegistry() {
    ComponentRegistry registry;
    registerHostComponents(registry);
    registerSceneComponents(registry);
    registerNavigationComponents(registry);
    registerLessonComponents(registry);
    registerGameComponents(registry);
    registerRenderComponents(registry);
    return registry;
}

}  // namespace ll
