#pragma once

#include <cstdint>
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

// Plays one controller's states on its object. Time in a state is kept as the step at which the
// state began, counted on the animator's own clock (the World's advances while the animator runs:
// joined to the World and active in the hierarchy), so a resting animator costs nothing a frame;
// the World calls it back only at the advance where a transition leaves its state or ends.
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
    double timeInState() const;
    const AnimatorState& currentState() const { return controller_->states[current_]; }
    int currentStateIndex() const { return current_; }

    // The current transition's name test: false while none is under way.
    bool IsInTransition(std::string_view transitionName) const;
    const AnimatorTransition* currentTransition() const;
    // False while its clock stands still (not joined, or its object inactive): nothing of it moves.
    bool running() const { return runningSince_ >= 0; }
    double transitionElapsed() const;

private:
    friend class World;
    friend class Object;

    // Steps of the animator's own clock so far.
    std::int64_t clock() const;
    double stepSeconds() const;
    // The World runs it from its first advance in the scene on; the object's activity pauses it.
    void join();
    void activityChanged();
    // Queues the next moment its state changes on its own, if any.
    void schedule();
    // At a queued moment: a transition under way may end (its target becomes current from time 0);
    // a state past a transition's exit time begins that transition.
    void fireDue();
    bool exitReached(std::int64_t at, const AnimatorTransition& t) const;
    bool transitionEnded(std::int64_t at) const;

    std::shared_ptr<const AnimatorController> controller_;
    int current_ = 0;
    int transition_ = -1;
    std::int64_t stateStart_ = 0;       // clock at which the current state began
    std::int64_t transitionStart_ = 0;  // clock at which the transition under way began
    std::int64_t clockBase_ = 0;        // steps counted before the current run
    std::int64_t runningSince_ = -1;    // the World's advance count when the current run began; -1 paused
    bool joined_ = false;
    int order_ = 0;  // place among the World's animators, for the order of events
    std::uint32_t stamp_ = 0;
};

}  // namespace ll
