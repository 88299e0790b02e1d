#pragma once

#include "navigation/LevelLauncher.h"

namespace ll {

// Starts "ABC Level" from the main menu; in that lesson it marks the Back button.
class ABClevel : public LevelLauncher<ABClevel> {
public:
    static constexpr std::string_view kTypeName = "ABClevel";
    static constexpr std::string_view kLessonScene = "ABC Level";
};

}  // namespace ll
