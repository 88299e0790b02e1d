#pragma once

#include "host/Component.h"

namespace ll {

// Marks the root of a scene's lookups: lesson controllers, level launchers and the menu canvas search upward for it.
class Level : public ComponentOf<Level> {
public:
    static constexpr std::string_view kTypeName = "Level";
};

}  // namespace ll
