#pragma once

#include "host/Component.h"

namespace ll {

// Marks the backdrop plane that fades in behind a close-up.
class PlaneScript : public ComponentOf<PlaneScript> {
public:
    static constexpr std::string_view kTypeName = "PlaneScript";
};

}  // namespace ll
