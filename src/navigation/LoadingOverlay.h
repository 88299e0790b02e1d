#pragma once

#include "host/Button.h"
#include "host/Component.h"
#include "host/Ref.h"
#include "host/Routine.h"

namespace ll {

// The loading overlay's two images, as a level launcher or the menu canvas finds them: from its own
// object up to `Level`, down to `findcanvas`, down to `Loadingscript` (its image), down to
// `fillscript` (its image).
struct LoadingOverlay {
    Ref<Image> Loadingobject;
    Ref<Image> LoadingobjectAnimation;

    static LoadingOverlay find(const Object& from);
    // Shows or hides both images (those still there).
    void setShown(bool on) const;
};

// The timed routine that hides the overlay `delay` seconds after it starts. It belongs to the
// component that starts it and never runs its second step once that component is gone.
Routine Disappear(double delay, const LoadingOverlay& overlay);

}  // namespace ll
