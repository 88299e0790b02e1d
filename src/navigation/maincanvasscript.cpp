#include "navigation/maincanvasscript.h"

#include "settings/Settings.h"

#include "navigation/MenuSceneContract.h"

namespace ll {

void maincanvasscript::Start() {
    overlay_ = LoadingOverlay::find(object());
    StartRoutine(HideOverlayUnlessLoading());
}

Routine maincanvasscript::HideOverlayUnlessLoading() {
    co_await WaitSeconds{3.0};
    if (!world().loadPending()) overlay_.setShown(false);
}

void maincanvasscript::Validate(Diagnostics& faults) const { checkMenuScene(faults, *this); }

void maincanvasscript::Update() {
    // With "stay in the app" set by a parent, the menu's back key does nothing.
    const Settings* settings = world().attached<Settings>();
    if (world().backKeyDown() && !(settings && settings->stayInApp)) world().quit();
}

}  // namespace ll
