#pragma once

#include "host/Component.h"

namespace ll {

// Marks the object carrying a lesson item's song.
class SongAudio : public ComponentOf<SongAudio> {
public:
    static constexpr std::string_view kTypeName = "SongAudio";
};

}  // namespace ll
