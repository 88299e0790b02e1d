#pragma once

#include "host/Component.h"

namespace ll {

// Marks a lesson scene's interface canvas, below which the controller finds its buttons.
class CanvasScript : public ComponentOf<CanvasScript> {
public:
    static constexpr std::string_view kTypeName = "CanvasScript";
};

}  // namespace ll
