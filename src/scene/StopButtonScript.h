#pragma once

#include "host/Component.h"

namespace ll {

// Marks the Stop button of a lesson scene.
class StopButtonScript : public ComponentOf<StopButtonScript> {
public:
    static constexpr std::string_view kTypeName = "StopButtonScript";
};

}  // namespace ll
