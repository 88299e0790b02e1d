#pragma once

#include "host/Component.h"

namespace ll {

// Marks the row of stars of a round; its children are the stars, in order.
class FindItStars : public ComponentOf<FindItStars> {
public:
    static constexpr std::string_view kTypeName = "FindItStars";
};

}  // namespace ll
