#pragma once

#include "host/Component.h"

namespace ll {

// Marks the object carrying a number's own voice.
class NumberAudio : public ComponentOf<NumberAudio> {
public:
    static constexpr std::string_view kTypeName = "NumberAudio";
};

}  // namespace ll
