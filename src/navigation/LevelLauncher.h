#pragma once

#include <string_view>

#include "host/World.h"
#include "navigation/LoadingOverlay.h"

namespace ll {

// What the four level launchers share. Each launcher is its own class, because a lesson
// controller finds its Back button by the launcher's type.
template <class Derived>
class LevelLauncher : public ComponentOf<Derived> {
public:
    // From the menu: load the lesson in the background, show the overlay, hide it 3 s later.
    void Play() {
        this->world().loadSceneInBackground(Derived::kLessonScene);
        overlay_ = LoadingOverlay::find(this->object());
        if (Image* i = overlay_.Loadingobject.get()) i->setEnabled(true);
        if (Image* i = overlay_.LoadingobjectAnimation.get()) i->setEnabled(true);
        this->StartRoutine(Disappear(3.0f, overlay_));
    }

    // From the lesson's Back button: the menu at once, with no overlay.
    void Playback() { this->world().loadSceneNow("Main Menu"); }

    const LoadingOverlay& overlay() const { return overlay_; }

private:
    LoadingOverlay overlay_;
};

}  // namespace ll
