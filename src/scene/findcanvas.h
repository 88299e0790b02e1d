#pragma once

#include "host/Component.h"

namespace ll {

// Marks the loading overlay canvas of the main menu.
class findcanvas : public ComponentOf<findcanvas> {
public:
    static constexpr std::string_view kTypeName = "findcanvas";
};

}  // namespace ll
