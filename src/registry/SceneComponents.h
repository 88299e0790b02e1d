#pragma once

namespace ll {

class ComponentRegistry;

// Registers the scene roles, the lesson item and the background-music holder.
void registerSceneComponents(ComponentRegistry& registry);

}  // namespace ll
