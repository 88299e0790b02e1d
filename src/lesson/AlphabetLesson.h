#pragma once

#include "lesson/AlphabetController.h"
#include "navigation/LessonLauncher.h"

namespace ll {

// The lesson controller of any lesson of the alphabet kind beyond "ABC Level": its Back button is
// marked by the generic LessonLauncher, so a new lesson is a scene file and a row of the lessons table.
class AlphabetLesson : public AlphabetController<AlphabetLesson> {
public:
    static constexpr std::string_view kTypeName = "AlphabetLesson";
    using BackButtonRole = LessonLauncher;
};

}  // namespace ll
