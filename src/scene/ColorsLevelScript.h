#pragma once

#include "host/Component.h"

namespace ll {

// Marks the Colors lesson's scene root; nothing looks it up.
class ColorsLevelScript : public ComponentOf<ColorsLevelScript> {
public:
    static constexpr std::string_view kTypeName = "ColorsLevelScript";
};

}  // namespace ll
