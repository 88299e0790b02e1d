#pragma once

namespace ll {

class ComponentRegistry;

// Registers the four lesson controllers with the operations that a scene's buttons may call.
void registerLessonComponents(ComponentRegistry& registry);

}  // namespace ll
