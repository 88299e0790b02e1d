#pragma once

#include "lesson/MiddleZoomController.h"
#include "navigation/colors.h"

namespace ll {

// The lesson controller of "Colors level". Its close-up zooms the item to the middle, on the same states
// as the sing-along, and the overview returns at the end of the zoom-out. All it does, its poll table
// (Update) and its close-up lists, is MiddleZoomController's (lesson/MiddleZoomController.h), shared
// with ShapesModels; this class adds its name and the launcher that marks its Back button.
class ColorsModels : public MiddleZoomController<ColorsModels> {
public:
    static constexpr std::string_view kTypeName = "ColorsModels";
    using BackButtonRole = colors;
};

}  // namespace ll
