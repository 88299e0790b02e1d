#pragma once

#include "host/Component.h"

namespace ll {

// Marks a lesson item's cheer when it is found ("Yes! That is B!"), below the item.
class FindItCheer : public ComponentOf<FindItCheer> {
public:
    static constexpr std::string_view kTypeName = "FindItCheer";
};

}  // namespace ll
