#pragma once

#include "host/World.h"
#include "navigation/LoadingOverlay.h"

namespace ll {

// The main menu's canvas: hides the loading overlay 3 s after the menu starts, and ends the app
// when the back key goes down (unless the parents chose to stay in the app).
class maincanvasscript : public ComponentOf<maincanvasscript> {
public:
    static constexpr std::string_view kTypeName = "maincanvasscript";

    void Start() override;
    void Update() override;

    const LoadingOverlay& overlay() const { return overlay_; }

private:
    LoadingOverlay overlay_;
};

}  // namespace ll
