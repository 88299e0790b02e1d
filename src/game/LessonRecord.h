#pragma once

#include "settings/Settings.h"

namespace ll {

class World;

// What the child playing (the record's current child) has played of the world's lesson, kept in
// the platform's record. Every
// kind of round and activity reaches the record through here alone, so that where a child's
// record lives is decided in one place. Null in a world that keeps no record (a test of the lesson
// alone). Each call counts as a change of the record, so that a platform stores it soon after
// (a count may also mean a look).
LessonProgress* recordedLesson(World& world);

}  // namespace ll
