#pragma once

namespace ll {

class ComponentRegistry;

// Registers Shape, Text and Picture, and the parser of animator states' "clip" field.
void registerRenderComponents(ComponentRegistry& registry);

}  // namespace ll
