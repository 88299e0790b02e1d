#pragma once

#include "navigation/LevelLauncher.h"

namespace ll {

// Starts "123 level" from the main menu; in that lesson it marks the Back button.
class Numbers : public LevelLauncher<Numbers> {
public:
    static constexpr std::string_view kTypeName = "Numbers";
    static constexpr std::string_view kLessonScene = "123 level";
};

}  // namespace ll
