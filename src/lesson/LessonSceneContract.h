#pragma once

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "host/Diagnostics.h"
#include "lesson/Duration.h"

// The scene contract of the lessons: what a lesson scene must hold so that no flow is left stuck.
// The loader and `check` refuse a scene that breaks it, naming the file, the object path and what
// is wrong. It is checked in these places, each where the objects it needs are at hand:
//   checkLessonScene (here)              around every lesson controller: the role objects, the
//                                        buttons' bindings, the states and transitions its flows
//                                        play and poll, and how long those states are held;
//   each controller's CheckOwnSceneContract  what one lesson adds (the alphabet's examples, the
//                                        numbers' voices and counting pictures);
//   Letterscript::Validate               every item's song;
//   checkMenuScene (navigation/MenuSceneContract.h)  the menu: its loading overlay and a level
//                                        launcher bound on every lesson button.

namespace ll {

class Animator;
class Component;
class Letterscript;
class Object;

// A state that a flow polls on an animator, and the point of it (a normalized time) that it waits for.
struct PolledState {
    std::string_view state;
    Duration at;
};

// The states that every member's sing-along polls on each item.
inline constexpr PolledState kSongPolls[] = {{"ZoomInMiddle", Duration::End}, {"ZoomOutMiddle", Duration::End}};

// What a lesson controller needs of its scene, beyond what all four share.
struct LessonContract {
    std::string_view controller;  // the controller's type name
    std::string_view backRole;    // the level launcher class that marks the Back button
    std::string_view zoomInState;
    std::string_view zoomOutState;
    std::string_view closeUpTransition;         // empty when the close-up ends on no transition
    bool closeUpPlaysItemExampleSound = true;   // the close-up plays the item's own example sound
    std::span<const PolledState> closeUpPolls;  // the states its close-up polls on the item
};

// Checks the scene contract around a lesson controller: the role objects on its lookup paths with
// their buttons, images and animators, the buttons' bindings, the states and transition that its
// flows play or wait for on every item and on the plane, and the background-music holder. Reports
// each fault with the path where the object was looked for. Returns the lesson items it checked.
std::vector<const Letterscript*> checkLessonScene(Diagnostics& faults, const Component& controller,
                                                  const LessonContract& contract);

// Reports a polled state that a transition leaves before the flow's poll can see it at its point: the
// state must stay current (its transition under way included) for at least a frame of the lowest
// frame rate past that point. A state the controller lacks is left to requireStates.
void requireStateHeld(Diagnostics& faults, const Object& where, const Animator& animator, PolledState poll,
                      std::string_view what);

// Reports every state of `states` that the animator's controller lacks; `what` names the animator.
void requireStates(Diagnostics& faults, const Object& where, const Animator& animator,
                   std::initializer_list<std::string_view> states, std::string_view what);

}  // namespace ll
