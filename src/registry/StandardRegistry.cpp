/*
 * Passes one empty registry through the six registration functions, each of which receives it by
 * reference, then returns it by value, so the caller owns the result.
 */
#include "registry/StandardRegistry.h"

#include "registry/GameComponents.h"
#include "registry/LessonComponents.h"
#include "registry/NavigationComponents.h"
#include "registry/RenderComponents.h"
#include "registry/SceneComponents.h"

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
