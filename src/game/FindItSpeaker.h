#pragma once

#include "host/Component.h"

namespace ll {

// Marks the speaker shown at the game button's place during a round: a tap asks the question again.
class FindItSpeaker : public ComponentOf<FindItSpeaker> {
public:
    static constexpr std::string_view kTypeName = "FindItSpeaker";
};

}  // namespace ll
