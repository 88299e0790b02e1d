#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Component.h"

namespace ll {

// What a state does to its object's picture; defined with the pictures. May be absent.
struct AnimationClip;

struct AnimatorState {
    std::string name;
    double length = 1.0;  // seconds, > 0
    bool loop = false;
    std::shared_ptr<const AnimationClip> clip;
};

struct AnimatorTransition {
    std::string name;  // "From -> To"
    int from = 0;
    int to = 0;
    float exitTime = 1.0f;  // normalized time of `from` at which the transition begins
    double duration = 0.0;  // seconds
};

// The shared description of a state machine: named states and the transitions between them.
struct AnimatorController {
    std::string name;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int defaultState = 0;

    // Index of the state with that exact name, or -1.
    int findState(std::string_view stateName) const;
};

// Plays one controller's states on its object.
class Animator : public ComponentOf<Animator> {
public:
    static constexpr std::string_view kTypeName = "Animator";

    explicit Animator(std::shared_ptr<const AnimatorController> controller);

    const AnimatorController& controller() const { return *controller_; }
    const std::shared_ptr<const AnimatorController>& sharedController() const { return controller_; }

    // Makes the state current at normalized time 0 and drops any transition under way; playing the
    // current state while no transition is under way lets it go on. Unknown names change nothing
    // (the checker refuses scenes that play them).
    void Play(std::string_view stateName);

    // The current state's name test and its normalized time (time in state / length; grows past 1).
    bool IsCurrentState(std::string_view stateName) const;
    float normalizedTime() const;
    double timeInState() const { return timeInState_; }
    const AnimatorState& currentState() const { return controller_->states[current_]; }
    int currentStateIndex() const { return current_; }

    // The current transition's name test: false while none is under way.
    bool IsInTransition(std::string_view transitionName) const;
    const AnimatorTransition* currentTransition() const;
    double transitionElapsed() const { return transitionElapsed_; }

    // Moves time on by dt: a transition under way may end (its target becomes current from time 0);
    // a state past a transition's exit time begins that transition.
    void advance(double dt);

private:
    std::shared_ptr<const AnimatorController> controller_;
    int current_ = 0;
    double timeInState_ = 0.0;
    int transition_ = -1;
    double transitionElapsed_ = 0.0;
};

}  // namespace ll
