#pragma once

#include <vector>

#include "DrawBuffer.h"
#include "render/DrawList.h"
#include "render/ShapePath.h"

namespace ll {

// Writes a frame's draw list as the page's draw commands: shapes as the outlines that every
// backend draws them from (render/ShapePath.h), text and pictures as they are. `scratch` keeps
// its storage from frame to frame.
void encodeDrawList(const DrawList& list, DrawBuffer& out, std::vector<PathOp>& scratch);

}  // namespace ll
