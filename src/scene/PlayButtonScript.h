#pragma once

#include "host/Component.h"

namespace ll {

// Marks the Play button of a lesson scene.
class PlayButtonScript : public ComponentOf<PlayButtonScript> {
public:
    static constexpr std::string_view kTypeName = "PlayButtonScript";
};

}  // namespace ll
