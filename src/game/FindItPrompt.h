#pragma once

#include "host/Component.h"

namespace ll {

// Marks a lesson item's question ("Where is B?"), below the item.
class FindItPrompt : public ComponentOf<FindItPrompt> {
public:
    static constexpr std::string_view kTypeName = "FindItPrompt";
};

}  // namespace ll
