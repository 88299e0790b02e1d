#pragma once

#include <string>

#include "navigation/LevelLauncher.h"

namespace ll {

// The level launcher of a lesson that the scene file names ({"type": "LessonLauncher", "scene":
// "Fruit level"}): a new lesson needs no class of its own. It marks the Back button of the lesson
// controllers of the generic kinds (AlphabetLesson, NumbersLesson, MiddleZoomLesson).
class LessonLauncher : public LevelLauncher<LessonLauncher> {
public:
    static constexpr std::string_view kTypeName = "LessonLauncher";

    explicit LessonLauncher(std::string scene) : scene_(std::move(scene)) {}
    std::string_view lessonScene() const { return scene_; }

private:
    std::string scene_;
};

}  // namespace ll
