/*
 * Changes of an enabled flag are announced to the World and traced only when the value differs,
 * while a tap is traced even when its gate refuses it.
 */
#include "host/Button.h"

#include "host/World.h"

namespace ll {

Vec3 worldScale(const Object& object) {
    Vec3 s{1.0f, 1.0f, 1.0f};
    for (const Object* o = &object; o; o = o->parent()) {
        const Vec3& l = o->transform().scale;
        s = {s.x * l.x, s.y * l.y, s.z * l.z};
    }
    return s;
}

void Button::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    world().picturesChanged();
    world().trace().flag("button", object(), enabled);
}

bool Button::acceptsTaps() const {
    if (!enabled_ || !object().activeInHierarchy() || object().destroyRequested()) return false;
    const Vec3 s = worldScale(object());
    // Only x and y count: a z scale of 0 anywhere up the chain still lets taps through.
    return s.x != 0.0f && s.y != 0.0f;
}

bool Button::tap() {
    const bool ok = acceptsTaps();
    world().trace().tap(object(), ok);
    if (ok && binding_.operation) {
        // A null target skips the call, yet the tap still returns true.
        if (Component* target = binding_.target.get()) binding_.operation->invoke(*target, binding_.argument.get());
    }
    return ok;
}

void Image::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    world().picturesChanged();
    world().trace().flag("image", object(), enabled);
}

}  // namespace ll
