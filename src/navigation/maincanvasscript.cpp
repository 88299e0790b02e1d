#include "navigation/maincanvasscript.h"

namespace ll {

void maincanvasscript::Start() {
    overlay_ = LoadingOverlay::find(object());
    StartRoutine(Disappear(3.0f, overlay_));
}

void maincanvasscript::Update() {
    if (world().backKeyDown()) world().quit();
}

}  // namespace ll
