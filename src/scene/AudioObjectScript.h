#pragma once

#include "host/Component.h"

namespace ll {

// Marks an object that carries sound; nothing looks it up.
class AudioObjectScript : public ComponentOf<AudioObjectScript> {
public:
    static constexpr std::string_view kTypeName = "AudioObjectScript";
};

}  // namespace ll
