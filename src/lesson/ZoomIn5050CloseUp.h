#pragma once

#include <string_view>

#include "lesson/Duration.h"
#include "lesson/LessonSceneContract.h"

namespace ll {

// The close-up of the alphabet and numbers kinds: the item zooms to "ZoomIn5050", zooms out by
// "ZoomOut5050", and the overview returns on its transition back to "New State".
struct ZoomIn5050CloseUp {
    static constexpr std::string_view kZoomInState = "ZoomIn5050";
    static constexpr std::string_view kZoomOutState = "ZoomOut5050";
    static constexpr std::string_view kCloseUpTransition = "ZoomOut5050 -> New State";
    // What the close-up polls on the item, for the scene contract.
    static constexpr PolledState kCloseUpPolls[] = {{"ZoomIn5050", Duration::Begining},
                                                    {"ZoomIn5050", Duration::End},
                                                    {"ZoomOut5050", Duration::Begining},
                                                    {"ZoomOut5050", Duration::End}};
};

}  // namespace ll
