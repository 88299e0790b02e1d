#pragma once

#include "host/Component.h"

namespace ll {

// Marks the Count it button of a lesson (three dots): a child of Play, as the game button.
class CountItButton : public ComponentOf<CountItButton> {
public:
    static constexpr std::string_view kTypeName = "CountItButton";
};

// Marks the holder of the Count it groups: its children, named after the items (the numbers), each
// hold that many objects to count, each with a Button bound to the game's CountObject and an
// Animator; a group is hidden until its number is asked.
class CountItGroups : public ComponentOf<CountItGroups> {
public:
    static constexpr std::string_view kTypeName = "CountItGroups";
};

// Marks the holder of the counting voices: its children, in order, say "one", "two", ...
class CountItVoices : public ComponentOf<CountItVoices> {
public:
    static constexpr std::string_view kTypeName = "CountItVoices";
};

// Marks the question after the counting ("How many?"), below the Level.
class CountItQuestion : public ComponentOf<CountItQuestion> {
public:
    static constexpr std::string_view kTypeName = "CountItQuestion";
};

// Marks the voice that says an item's total once its group is counted ("Five!"), below the item.
class CountItTotal : public ComponentOf<CountItTotal> {
public:
    static constexpr std::string_view kTypeName = "CountItTotal";
};

}  // namespace ll
