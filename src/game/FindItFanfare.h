#pragma once

#include "host/Component.h"

namespace ll {

// Marks the sound that plays when the last question of a round is answered.
class FindItFanfare : public ComponentOf<FindItFanfare> {
public:
    static constexpr std::string_view kTypeName = "FindItFanfare";
};

}  // namespace ll
