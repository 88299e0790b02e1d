#pragma once

#include "lesson/LessonController.h"
#include "navigation/colors.h"

namespace ll {

// The lesson controller of "Colors level". Its close-up zooms the colour to the middle, on the same
// states as the sing-along, and the overview returns at the end of the zoom-out.
class ColorsModels : public LessonController<ColorsModels> {
public:
    static constexpr std::string_view kTypeName = "ColorsModels";
    static constexpr std::string_view kZoomInState = "ZoomInMiddle";
    static constexpr std::string_view kZoomOutState = "ZoomOutMiddle";
    static constexpr std::string_view kCloseUpTransition = {};
    static constexpr bool kItemExampleSound = true;
    using BackButtonRole = colors;

    void Update() override;

private:
    friend class LessonController<ColorsModels>;

    void BuildCloseUpLists();
};

}  // namespace ll
