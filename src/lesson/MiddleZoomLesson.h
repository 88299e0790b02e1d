#pragma once

#include "lesson/MiddleZoomController.h"
#include "navigation/LessonLauncher.h"

namespace ll {

// The lesson controller of any lesson of the middle-zoom kind beyond the two that the app began
// with: its close-up and sing-along are MiddleZoomController's, and its Back button is marked by
// the generic LessonLauncher, so a new lesson is a scene file and a row of the lessons table.
class MiddleZoomLesson : public MiddleZoomController<MiddleZoomLesson> {
public:
    static constexpr std::string_view kTypeName = "MiddleZoomLesson";
    using BackButtonRole = LessonLauncher;
};

}  // namespace ll
