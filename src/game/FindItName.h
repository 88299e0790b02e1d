#pragma once

#include "host/Component.h"

namespace ll {

// Marks a lesson item's own name, said when it is tapped for another, below the item.
class FindItName : public ComponentOf<FindItName> {
public:
    static constexpr std::string_view kTypeName = "FindItName";
};

}  // namespace ll
