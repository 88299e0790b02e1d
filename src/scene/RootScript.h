#pragma once

#include "host/Component.h"

namespace ll {

// Marks the object above a lesson controller below which the backdrop plane is found.
class RootScript : public ComponentOf<RootScript> {
public:
    static constexpr std::string_view kTypeName = "RootScript";
};

}  // namespace ll
