#pragma once

#include "host/Component.h"

namespace ll {

// Marks a lesson item's answer shown ("Here is B!"), below the item: what a round says when the
// child has missed the question three times, before it moves on. A lesson may lack it (the round
// then shows the item without the voice).
class FindItShown : public ComponentOf<FindItShown> {
public:
    static constexpr std::string_view kTypeName = "FindItShown";
};

}  // namespace ll
