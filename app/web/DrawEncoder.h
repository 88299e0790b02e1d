#pragma once

#include <vector>

#include "DrawBuffer.h"
#include "render/DrawList.h"
#include "render/ShapePath.h"

namespace ll {

// Writes a frame's draw list as the page's draw commands: shapes as the outlines that every
// backend draws them from (render/ShapePath.h), text and pictures as they are. `scratch` keeps
// its storage from frame to frame.
// `starts`, when given, gets the word where each item's command starts.
void encodeDrawList(const DrawList& list, DrawBuffer& out, std::vector<PathOp>& scratch,
                    std::vector<std::uint32_t>* starts = nullptr);
// Writes again the matrix and opacity of the item whose command starts at word `start` (what a
// pose moves), in place; true when a word changed.
bool encodePlacement(const DrawItem& item, std::uint32_t start, DrawBuffer& out);

}  // namespace ll
