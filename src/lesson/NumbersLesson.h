#pragma once

#include "lesson/NumberController.h"
#include "navigation/LessonLauncher.h"

namespace ll {

// The lesson controller of any lesson of the numbers kind beyond "123 level": its Back button is
// marked by the generic LessonLauncher, so a new lesson is a scene file and a row of the lessons table.
class NumbersLesson : public NumberController<NumbersLesson> {
public:
    static constexpr std::string_view kTypeName = "NumbersLesson";
    using BackButtonRole = LessonLauncher;
};

}  // namespace ll
