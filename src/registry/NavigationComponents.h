#pragma once

namespace ll {

class ComponentRegistry;

// Registers the level launchers, MainMenuLevel and maincanvasscript.
void registerNavigationComponents(ComponentRegistry& registry);

}  // namespace ll
