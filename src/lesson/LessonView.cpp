/*
 * Walks a scene tree depth first for a LessonView; the full activity test is needed only once,
 * since the descent enters active children alone.
 */
#include "lesson/LessonView.h"

#include "host/Object.h"

namespace ll {

LessonView* LessonView::findBelow(const Object& from) {
    if (!from.activeInHierarchy()) return nullptr;
    for (const auto& c : from.components())
        if (LessonView* view = familyCast<LessonView>(c.get())) return view;
    for (const auto& child : from.children())
        if (child->activeSelf())
            if (LessonView* view = findBelow(*child)) return view;
    return nullptr;
}

}  // namespace ll
