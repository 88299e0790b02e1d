#include "settings/AdultQuestion.h"

#include <utility>

namespace ll {

namespace {

constexpr const char* kWords[] = {"", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};

}  // namespace

// SplitMix64: small, fast and the same on every platform.
std::uint64_t AdultQuestion::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void AdultQuestion::ask() {
    const int before = asked_;
    // Never the same number twice in a row: a guess that was wrong stays wrong for a reason.
    do asked_ = 1 + static_cast<int>(next() % kChoices);
    while (asked_ == before);
    for (int i = kChoices - 1; i > 0; --i)
        std::swap(order_[static_cast<std::size_t>(i)], order_[next() % static_cast<std::uint64_t>(i + 1)]);
}

std::string AdultQuestion::prompt() const { return std::string("Tap ") + kWords[asked_]; }

AdultQuestion::Answer AdultQuestion::answer(int numeral, double now) {
    if (locked(now)) return Answer::Locked;
    if (asked_ != 0 && numeral == asked_) {
        triesLeft_ = kTries;
        ask();
        return Answer::Right;
    }
    ask();
    if (--triesLeft_ > 0) return Answer::Wrong;
    triesLeft_ = kTries;
    lockedUntil_ = now + kLockSeconds;
    return Answer::Locked;
}

}  // namespace ll
