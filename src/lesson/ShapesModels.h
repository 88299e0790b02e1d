#pragma once

#include "lesson/LessonController.h"
#include "navigation/Shapes.h"

namespace ll {

// The lesson controller of "Shapes level". Its close-up zooms the shape to the middle, on the same
// states as the sing-along, and the overview returns at the end of the zoom-out.
class ShapesModels : public LessonController<ShapesModels> {
public:
    static constexpr std::string_view kTypeName = "ShapesModels";
    static constexpr std::string_view kZoomInState = "ZoomInMiddle";
    static constexpr std::string_view kZoomOutState = "ZoomOutMiddle";
    static constexpr std::string_view kCloseUpTransition = {};
    static constexpr bool kItemExampleSound = true;
    using BackButtonRole = Shapes;

    void Update() override;

private:
    friend class LessonController<ShapesModels>;

    void BuildCloseUpLists();
};

}  // namespace ll
