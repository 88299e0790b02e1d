#pragma once

#include <memory>
#include <string>

#include "render/AnimationClip.h"

namespace ll {

class Diagnostics;
class JsonValue;

// Reads a state's "clip" field: {"keys": [{"at", "x", "y", "scale", "rotation", "opacity",
// "toCentre", "layer", "ease"}, ...], "children": {"NAME": {"keys": [...]}, ...}}; a child's track
// has keys only. Faults name their place within `place`.
std::shared_ptr<const AnimationClip> parseAnimationClip(const JsonValue& value, Diagnostics& faults,
                                                        const std::string& place);

}  // namespace ll
