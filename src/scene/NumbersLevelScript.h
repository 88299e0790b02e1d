#pragma once

#include "host/Component.h"

namespace ll {

// Marks the Numbers lesson's scene root; nothing looks it up.
class NumbersLevelScript : public ComponentOf<NumbersLevelScript> {
public:
    static constexpr std::string_view kTypeName = "NumbersLevelScript";
};

}  // namespace ll
