#pragma once

#include <string_view>

#include "host/World.h"
#include "navigation/LoadingOverlay.h"

namespace ll {

// What the level launchers share. Each launcher is its own class, because a lesson controller
// finds its Back button by the launcher's type. `Derived` names its lesson's scene by
// lessonScene(): the four classic launchers by their class (kLessonScene), LessonLauncher by a
// field of the scene file.
template <class Derived>
class LevelLauncher : public ComponentOf<Derived> {
public:
    // From the menu: load the lesson in the background, show the overlay, hide it 3 s later. While a
    // lesson is already loading the first press wins and this one does nothing: a double tap would
    // otherwise load the lesson twice, the second copy wiping out what the child began in the first.
    void Play() {
        if (this->world().loadPending()) return;
        this->world().loadSceneInBackground(static_cast<const Derived&>(*this).lessonScene());
        overlay_ = LoadingOverlay::find(this->object());
        overlay_.setShown(true);
        this->StartRoutine(Disappear(3.0f, overlay_));
    }

    // From the lesson's Back button: the menu at once, with no overlay.
    void Playback() { this->world().loadSceneNow("Main Menu"); }

    const LoadingOverlay& overlay() const { return overlay_; }
    std::string_view lessonScene() const { return Derived::kLessonScene; }

private:
    LoadingOverlay overlay_;
};

}  // namespace ll
