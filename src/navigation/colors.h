#pragma once

#include "navigation/LevelLauncher.h"

namespace ll {

// Starts "Colors level" from the main menu; in that lesson it marks the Back button.
class colors : public LevelLauncher<colors> {
public:
    static constexpr std::string_view kTypeName = "colors";
    static constexpr std::string_view kLessonScene = "Colors level";
};

}  // namespace ll
