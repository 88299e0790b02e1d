#pragma once

#include "host/Component.h"

namespace ll {

// Marks the object carrying an example sound.
class ExampleAudio : public ComponentOf<ExampleAudio> {
public:
    static constexpr std::string_view kTypeName = "ExampleAudio";
};

}  // namespace ll
