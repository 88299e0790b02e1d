#include "navigation/LoadingOverlay.h"

#include "host/Object.h"
#include "scene/Roles.h"

namespace ll {

LoadingOverlay LoadingOverlay::find(const Object& from) {
    LoadingOverlay overlay;
    const Level* level = from.findInAncestors<Level>();
    const findcanvas* canvas = level ? level->object().findInSubtree<findcanvas>() : nullptr;
    const Loadingscript* loading = canvas ? canvas->object().findInSubtree<Loadingscript>() : nullptr;
    // A break in the chain up to here returns both references empty, and setShown then does
    // nothing. A missing fillscript costs only the second image.
    if (!loading) return overlay;
    overlay.Loadingobject = loading->object().get<Image>();
    if (const fillscript* fill = loading->object().findInSubtree<fillscript>())
        overlay.LoadingobjectAnimation = fill->object().get<Image>();
    return overlay;
}

void LoadingOverlay::setShown(bool on) const {
    if (Image* i = Loadingobject.get()) i->setEnabled(on);
    if (Image* i = LoadingobjectAnimation.get()) i->setEnabled(on);
}

Routine Disappear(double delay, const LoadingOverlay& overlay) {
    // Copied into the routine's frame: the references test absent if the images go first (and the
    // caller's overlay may be gone by the time the routine resumes).
    LoadingOverlay images = overlay;  // NOLINT(performance-unnecessary-copy-initialization)
    co_await WaitSeconds{delay};
    images.setShown(false);
}

}  // namespace ll
