#pragma once

#include <memory>

namespace ll {

// Shared by an object or component and every reference to it; reset when it is destroyed.
struct Liveness {};

// A reference to an object or a component that tests absent once its target is destroyed.
// It never dangles: get() returns nullptr after the destroy has taken effect.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target) {
        if (target) life_ = target->liveness();
    }

    T* get() const { return life_.expired() ? nullptr : target_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

private:
    T* target_ = nullptr;
    std::weak_ptr<Liveness> life_;
};

}  // namespace ll
