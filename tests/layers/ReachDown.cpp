// Compiled with the include path of the lesson layer alone: the headers of the layers below it are
// all there, so this builds.
#include "content/LessonTable.h"
#include "host/World.h"
#include "lesson/LessonView.h"
#include "navigation/LessonLauncher.h"
#include "scene/Letterscript.h"
