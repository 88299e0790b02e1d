// Compiled with the include path of the host layer alone: a header of a layer above it is not
// there, so this must fail to build (the test expects the failure).
#include "lesson/LessonView.h"
