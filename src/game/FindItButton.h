#pragma once

#include "host/Component.h"

namespace ll {

// Marks the game button (a magnifying glass) of a lesson: a child of Play, so it shows and hides with it.
class FindItButton : public ComponentOf<FindItButton> {
public:
    static constexpr std::string_view kTypeName = "FindItButton";
};

}  // namespace ll
