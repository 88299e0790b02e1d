#pragma once

#include "navigation/LevelLauncher.h"

namespace ll {

// Starts "Shapes level" from the main menu; in that lesson it marks the Back button.
class Shapes : public LevelLauncher<Shapes> {
public:
    static constexpr std::string_view kTypeName = "Shapes";
    static constexpr std::string_view kLessonScene = "Shapes level";
};

}  // namespace ll
