#pragma once

#include "lesson/MiddleZoomController.h"
#include "navigation/Shapes.h"

namespace ll {

// The lesson controller of "Shapes level". Its close-up zooms the item to the middle, on the same states
// as the sing-along, and the overview returns at the end of the zoom-out. All it does, its poll table
// (Update) and its close-up lists, is MiddleZoomController's (lesson/MiddleZoomController.h), shared
// with ColorsModels; this class adds its name and the launcher that marks its Back button.
class ShapesModels : public MiddleZoomController<ShapesModels> {
public:
    static constexpr std::string_view kTypeName = "ShapesModels";
    using BackButtonRole = Shapes;
};

}  // namespace ll
