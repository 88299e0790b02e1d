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
    // One list kept from call to call: the tree's plan and the items' room are built once, so a
    // finger moved on a pressed button (each move asks whether it is still on it) allocates nothing.
    world.hitTest = [list = std::make_shared<DrawList>()](const World& w, float x, float y) {
        buildDrawList(w, *list);
        return hitTest(*list, x, y);
    };
}

}  // namespace ll
