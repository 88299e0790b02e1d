#pragma once

#include "host/Component.h"

namespace ll {

// Marks the zoom-out button of a lesson scene.
class ZoomOut5050Script : public ComponentOf<ZoomOut5050Script> {
public:
    static constexpr std::string_view kTypeName = "ZoomOut5050Script";
};

}  // namespace ll
