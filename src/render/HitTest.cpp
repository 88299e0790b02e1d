#include "render/HitTest.h"

#include <memory>

#include "host/Button.h"
#include "host/World.h"
#include "render/ShapePath.h"

namespace ll {

Object* hitTest(const DrawList& list, float x, float y) {
    for (auto it = list.items.rbegin(); it != list.items.rend(); ++it) {
        const DrawItem& item = *it;
        if (!item.object) continue;
        const Button* button = item.object->get<Button>();
        if (!button || !button->acceptsTaps()) continue;
        float lx = 0.0f, ly = 0.0f;
        if (item.world.unmap(x, y, lx, ly) && localContains(item.look, lx, ly)) return item.object;
    }
    return nullptr;
}

void installHitTest(World& world) {
    // One list kept from call to call and brought up to date, not built again: a finger moved on a
    // pressed button (each move asks whether it is still on it) costs a look at the moving poses
    // while nothing else changes, and allocates nothing. A look that changes no place (the sweep
    // of the paint following the finger) leaves it as it is.
    auto list = std::make_shared<DrawList>();
    list->forHits = true;
    world.hitTest = [list](const World& w, float x, float y) {
        refreshDrawList(w, *list);
        return hitTest(*list, x, y);
    };
}

}  // namespace ll
