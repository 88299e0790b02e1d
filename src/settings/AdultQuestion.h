#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ll {

// The question behind the parents' gate, once the hold is done: "Tap seven" over the numerals 1-9
// in a new order each time. It needs reading (the number is written as a word, the buttons show
// numerals), and a toddler's taps or a palm get it wrong: three wrong answers in a row lock the
// gate for a minute. Plain state, seeded, so that the same seed and answers give the same
// questions on every platform; the platform shows it and keeps the time.
class AdultQuestion {
public:
    static constexpr int kTries = 3;
    static constexpr double kLockSeconds = 60.0;
    static constexpr int kChoices = 9;

    enum class Answer { Right, Wrong, Locked };

    explicit AdultQuestion(std::uint64_t seed = 1) : state_(seed) {}

    // A new question (a new number, the numerals shuffled); the tries left stay as they are.
    void ask();
    // The number asked for, 1-9, and the numerals in the order shown.
    int asked() const { return asked_; }
    const std::array<int, kChoices>& order() const { return order_; }
    // "Tap seven".
    std::string prompt() const;

    // An answer at time `now` (seconds of the platform's clock). Right: the gate opens and the
    // tries start again. Wrong: a new question, one try fewer; the last wrong try locks the gate.
    // Locked: while the lock lasts every answer is refused.
    Answer answer(int numeral, double now);
    bool locked(double now) const { return now < lockedUntil_; }
    // When the lock ends, on the same clock (restored by a platform after a reload).
    double lockedUntil() const { return lockedUntil_; }
    void lockUntil(double until) { lockedUntil_ = until; }
    int triesLeft() const { return triesLeft_; }

private:
    std::uint64_t next();

    std::uint64_t state_;
    int asked_ = 0;
    std::array<int, kChoices> order_{1, 2, 3, 4, 5, 6, 7, 8, 9};
    int triesLeft_ = kTries;
    double lockedUntil_ = -1.0;
};

}  // namespace ll
