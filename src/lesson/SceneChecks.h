#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "host/Diagnostics.h"

namespace ll {

class Animator;
class Component;
class Letterscript;
class Object;

// What a lesson controller needs of its scene, beyond what all four share.
struct LessonContract {
    std::string_view controller;  // the controller's type name
    std::string_view backRole;    // the level launcher class that marks the Back button
    std::string_view zoomInState;
    std::string_view zoomOutState;
    std::string_view closeUpTransition;  // empty when the close-up ends on no transition
    bool itemExampleSound = true;        // the close-up plays the item's own example sound
};

// Checks the scene contract around a lesson controller: the role objects on its lookup paths with
// their buttons, images and animators, the buttons' bindings, the states and transition that its
// flows play or wait for on every item and on the plane, and the background-music holder. Reports
// each fault with the path where the object was looked for. Returns the lesson items it checked.
std::vector<const Letterscript*> checkLessonScene(Diagnostics& faults, const Component& controller,
                                                  const LessonContract& contract);

// Reports every state of `states` that the animator's controller lacks; `what` names the animator.
void requireStates(Diagnostics& faults, const Object& where, const Animator& animator,
                   std::initializer_list<std::string_view> states, std::string_view what);

}  // namespace ll
