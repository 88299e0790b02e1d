#pragma once

namespace ll {

class ComponentRegistry;

// Registers the game of the lessons and the roles of its parts.
void registerGameComponents(ComponentRegistry& registry);

}  // namespace ll
