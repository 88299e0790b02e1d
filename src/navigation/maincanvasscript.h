#pragma once

#include "host/World.h"
#include "navigation/LoadingOverlay.h"

namespace ll {

// The main menu's canvas: hides the loading overlay 3 s after the menu starts unless a lesson is
// loading by then (its button showed the overlay and hides it on its own timer), and ends the app
// when the back key goes down (unless the parents chose to stay in the app).
class maincanvasscript : public ComponentOf<maincanvasscript> {
public:
    static constexpr std::string_view kTypeName = "maincanvasscript";

    void Start() override;
    void Update() override;
    // The menu's half of the scene contract (navigation/MenuSceneContract.h).
    void Validate(Diagnostics& faults) const override;

    const LoadingOverlay& overlay() const { return overlay_; }

private:
    Routine HideOverlayUnlessLoading();

    LoadingOverlay overlay_;
};

}  // namespace ll
