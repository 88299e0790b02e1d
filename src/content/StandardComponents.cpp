#include "content/ComponentRegistry.h"
#include "lesson/LessonComponents.h"
#include "navigation/NavigationComponents.h"
#include "scene/SceneComponents.h"

namespace ll {

ComponentRegistry makeStandardRegistry() {
    ComponentRegistry registry;
    registerHostComponents(registry);
    registerSceneComponents(registry);
    registerNavigationComponents(registry);
    registerLessonComponents(registry);
    return registry;
}

}  // namespace ll
