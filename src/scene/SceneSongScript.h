#pragma once

#include "host/Component.h"

namespace ll {

// Marks an object with a scene song; nothing looks it up.
class SceneSongScript : public ComponentOf<SceneSongScript> {
public:
    static constexpr std::string_view kTypeName = "SceneSongScript";
};

}  // namespace ll
