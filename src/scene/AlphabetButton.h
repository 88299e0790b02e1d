#pragma once

#include "host/Component.h"

namespace ll {

// Marks each selection button of a lesson scene.
class AlphabetButton : public ComponentOf<AlphabetButton> {
public:
    static constexpr std::string_view kTypeName = "AlphabetButton";
};

}  // namespace ll
