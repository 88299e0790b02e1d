#include "navigation/maincanvasscript.h"

namespace ll {

void maincanvasscript::Start() {
    overlay_ = LoadingOverlay::find(object());
    StartRoutine(Disappear(3.0f, overlay_));
}

void maincanvasscript::Update() {
    // With "stay in the app" set by a parent, the menu's back key does nothing.
    if (world().backKeyDown() && !world().settings().stayInApp) world().quit();
}

}  // namespace ll
