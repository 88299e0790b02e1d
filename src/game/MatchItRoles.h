#pragma once

#include "host/Component.h"

namespace ll {

// Marks the Match it button of a lesson (a pair of cards): a child of Play, as the game button.
class MatchItButton : public ComponentOf<MatchItButton> {
public:
    static constexpr std::string_view kTypeName = "MatchItButton";
};

// Marks a lesson item's Match it question ("Find the small a!", "Which colour is the strawberry?"),
// below the item. An item without one is never asked in Match it, only offered as a choice.
class MatchItPrompt : public ComponentOf<MatchItPrompt> {
public:
    static constexpr std::string_view kTypeName = "MatchItPrompt";
};

// Marks the holder of the Match it pictures: its children, named after the items they ask for
// (the capital letter, the strawberry), hidden until their question.
class MatchItCues : public ComponentOf<MatchItCues> {
public:
    static constexpr std::string_view kTypeName = "MatchItCues";
};

}  // namespace ll
