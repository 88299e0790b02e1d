#pragma once

#include "content/ComponentRegistry.h"

namespace ll {

// The registry of every component type this app has: the host's own (Animator, AudioSource,
// Button, Image), the pictures, the scene roles and lesson items, the lesson controllers, the
// navigation and the game. It stands above every layer, since it names the types of them all.
ComponentRegistry makeStandardRegistry();

}  // namespace ll
