#include "host/Animator.h"

#include "host/Object.h"
#include "host/World.h"

namespace ll {

int AnimatorController::findState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

Animator::Animator(std::shared_ptr<const AnimatorController> controller)
    : controller_(std::move(controller)), current_(controller_->defaultState) {}

void Animator::Play(std::string_view stateName) {
    world().trace().play(object(), stateName);
    const int state = controller_->findState(stateName);
    if (state < 0) return;
    if (state == current_ && transition_ < 0) return;
    current_ = state;
    timeInState_ = 0.0;
    transition_ = -1;
    transitionElapsed_ = 0.0;
}

bool Animator::IsCurrentState(std::string_view stateName) const {
    return controller_->states[current_].name == stateName;
}

float Animator::normalizedTime() const {
    return static_cast<float>(timeInState_ / controller_->states[current_].length);
}

bool Animator::IsInTransition(std::string_view transitionName) const {
    return transition_ >= 0 && controller_->transitions[transition_].name == transitionName;
}

const AnimatorTransition* Animator::currentTransition() const {
    return transition_ >= 0 ? &controller_->transitions[transition_] : nullptr;
}

void Animator::advance(double dt) {
    timeInState_ += dt;
    if (transition_ >= 0) {
        // A transition lasts at least one step, so that polling always sees it under way.
        transitionElapsed_ += dt;
        const AnimatorTransition& t = controller_->transitions[transition_];
        if (transitionElapsed_ + kTimeEpsilon >= t.duration) {
            current_ = t.to;
            timeInState_ = 0.0;
            transition_ = -1;
            transitionElapsed_ = 0.0;
            world().trace().enter(object(), controller_->states[current_].name);
        }
        return;
    }
    const float n = normalizedTime();
    for (size_t i = 0; i < controller_->transitions.size(); ++i) {
        const AnimatorTransition& t = controller_->transitions[i];
        if (t.from == current_ && n >= t.exitTime) {
            transition_ = static_cast<int>(i);
            transitionElapsed_ = 0.0;
            world().trace().transition(object(), t.name);
            break;
        }
    }
}

}  // namespace ll
