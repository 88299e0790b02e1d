/*
 * Runs a state machine of timed states and transitions without polling it each frame: it works out
 * the exact step at which the next change falls and asks the world to call back then. Time is
 * counted in whole steps on a private clock that stands still while the object is inactive. Play,
 * activityChanged and fireDue each change the state or the clock and then call schedule, which
 * replaces the pending callback; fireDue makes the change that has come due. Polling methods such
 * as normalizedTime read the same clock, so they need no callback.
 */
#include "host/Animator.h"

#include <cmath>

#include "host/Object.h"
#include "host/World.h"

namespace ll {

namespace {

// Beyond this many steps a moment never comes (a run lasts at most days of 1/1000 s steps).
constexpr double kNeverSteps = 1e15;

// The first step n >= least for which reached(n) holds, given that reached only turns true once and
// `estimate` is near the answer; -1 when the estimate says never.
template <class Reached>
std::int64_t firstStep(double estimate, std::int64_t least, Reached reached) {
    // Written as a negated comparison so that a NaN estimate is turned away as well as an infinite
    // one.
    if (!(estimate < kNeverSteps)) return -1;
    // Starts two steps early because rounding can put the estimate on either side of the true
    // step: an estimate of 1000.0 is tried from 998.
    std::int64_t n = std::max<std::int64_t>(least, static_cast<std::int64_t>(std::floor(estimate)) - 2);
    while (n > least && reached(n - 1)) --n;
    for (int guard = 0; !reached(n); ++n)
        if (++guard > 64) return -1;  // not reached near the estimate: only a non-number does that
    return n;
}

}  // namespace

int AnimatorController::findState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

// controller_ has to be initialised before current_, which reads through it after the parameter
// has been moved from; a null controller is not allowed.
Animator::Animator(std::shared_ptr<const AnimatorController> controller)
    : controller_(std::move(controller)), current_(controller_->defaultState) {}

std::int64_t Animator::clock() const {
    return clockBase_ + (runningSince_ >= 0 ? world().advances() - runningSince_ : 0);
}

double Animator::stepSeconds() const { return world().options().step; }

double Animator::timeInState() const { return static_cast<double>(clock() - stateStart_) * stepSeconds(); }

double Animator::transitionElapsed() const {
    return transition_ >= 0 ? static_cast<double>(clock() - transitionStart_) * stepSeconds() : 0.0;
}

// An unknown name is traced but changes nothing. Playing the current state does not restart it, so
// TraceIt plays "Rest" before a second "Burst"; during a transition it does, and drops the
// transition.
void Animator::Play(std::string_view stateName) {
    world().trace().play(object(), stateName);
    const int state = controller_->findState(stateName);
    if (state < 0) return;
    if (state == current_ && transition_ < 0) return;
    current_ = state;
    stateStart_ = clock();
    transition_ = -1;
    world().picturesChanged();  // a pose settled at a state's end may move again
    schedule();
}

// During a transition this still names the state being left, as current_ changes when the
// transition ends.
bool Animator::IsCurrentState(std::string_view stateName) const {
    return controller_->states[current_].name == stateName;
}

// Not clamped: it grows past 1 while the state lasts, so callers test for >= 1.
float Animator::normalizedTime() const {
    return static_cast<float>(timeInState() / controller_->states[current_].length);
}

bool Animator::IsInTransition(std::string_view transitionName) const {
    return transition_ >= 0 && controller_->transitions[transition_].name == transitionName;
}

const AnimatorTransition* Animator::currentTransition() const {
    return transition_ >= 0 ? &controller_->transitions[transition_] : nullptr;
}

void Animator::join() {
    if (joined_) return;
    joined_ = true;
    activityChanged();
}

void Animator::activityChanged() {
    const bool run = joined_ && object().activeInHierarchy();
    if (run == (runningSince_ >= 0)) return;
    if (run) {
        runningSince_ = world().advances();
    } else {
        // Read before runningSince_ is cleared, or the steps of this run would be lost. Started at
        // advance 100 and stopped at 130, the clock holds 30 and goes on from there.
        clockBase_ = clock();
        runningSince_ = -1;
    }
    schedule();
}

// Compares in float, as normalizedTime does, so the scheduled step agrees with what a poll would
// see.
bool Animator::exitReached(std::int64_t at, const AnimatorTransition& t) const {
    const double time = static_cast<double>(at - stateStart_) * stepSeconds();
    return static_cast<float>(time / controller_->states[current_].length) >= t.exitTime;
}

bool Animator::transitionEnded(std::int64_t at) const {
    // A transition lasts at least one step, so that polling always sees it under way.
    const double elapsed = static_cast<double>(at - transitionStart_) * stepSeconds();
    return elapsed + kTimeEpsilon >= controller_->transitions[transition_].duration;
}

void Animator::schedule() {
    // Raised even when stopped, so an entry queued earlier carries an outdated stamp.
    ++stamp_;
    if (runningSince_ < 0) return;
    // The next advance is the first at which anything can happen.
    const std::int64_t next = clock() + 1;
    const double step = stepSeconds();
    std::int64_t due = -1;
    if (transition_ >= 0) {
        const double estimate =
            static_cast<double>(transitionStart_) + controller_->transitions[transition_].duration / step;
        due = firstStep(estimate, next, [&](std::int64_t n) { return transitionEnded(n); });
    } else {
        const double length = controller_->states[current_].length;
        for (const AnimatorTransition& t : controller_->transitions) {
            if (t.from != current_) continue;
            const double estimate = static_cast<double>(stateStart_) + static_cast<double>(t.exitTime) * length / step;
            const std::int64_t at = firstStep(estimate, next, [&](std::int64_t n) { return exitReached(n, t); });
            if (at >= 0 && (due < 0 || at < due)) due = at;
        }
    }
    // Turns a step of the private clock into the world's count: due 45 with base 30, running since
    // 100, gives 115. With nothing due, the state rests until Play.
    if (due >= 0) world().queueDue(due - clockBase_ + runningSince_, *this, stamp_);
}

void Animator::fireDue() {
    const std::int64_t now = clock();
    if (transition_ >= 0) {
        if (transitionEnded(now)) {
            current_ = controller_->transitions[transition_].to;
            stateStart_ = now;
            transition_ = -1;
            world().picturesChanged();
            world().trace().enter(object(), controller_->states[current_].name);
        }
    } else {
        // When several exits are reached at once, the first in the controller's order wins.
        for (size_t i = 0; i < controller_->transitions.size(); ++i) {
            const AnimatorTransition& t = controller_->transitions[i];
            if (t.from == current_ && exitReached(now, t)) {
                transition_ = static_cast<int>(i);
                transitionStart_ = now;
                world().picturesChanged();
                world().trace().transition(object(), t.name);
                break;
            }
        }
    }
    schedule();
}

}  // namespace ll
