#pragma once

#include "host/World.h"

namespace ll {

// A button's way back to the main menu.
class MainMenuLevel : public ComponentOf<MainMenuLevel> {
public:
    static constexpr std::string_view kTypeName = "MainMenuLevel";
    void Play() { world().loadSceneNow("Main Menu"); }
};

}  // namespace ll
