#pragma once

#include <string_view>
#include <vector>

#include "host/Diagnostics.h"

namespace ll {

class Object;
class maincanvasscript;

// The menu's half of the scene contract (the lessons' half is lesson/LessonSceneContract.h): the
// loading overlay that a lesson button shows and the menu hides (Level above the canvas, findcanvas
// below it, Loadingscript with an Image below that, fillscript with an Image below that), and on
// every level launcher's object a Button bound to that launcher's Play.
void checkMenuScene(Diagnostics& faults, const maincanvasscript& canvas);

// The lessons that a lesson button below `level` loads: a Button bound to the Play of the level
// launcher on its own object. `check` holds the menu to one for every lesson of the content.
std::vector<std::string_view> lessonsTheMenuLoads(const Object& level);

// Whether the object carries a level launcher (in a lesson scene, the mark of its Back button).
bool carriesLevelLauncher(const Object& o);

}  // namespace ll
