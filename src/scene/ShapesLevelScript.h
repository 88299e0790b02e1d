#pragma once

#include "host/Component.h"

namespace ll {

// Marks the Shapes lesson's scene root; nothing looks it up.
class ShapesLevelScript : public ComponentOf<ShapesLevelScript> {
public:
    static constexpr std::string_view kTypeName = "ShapesLevelScript";
};

}  // namespace ll
