#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ll {

// The game's seeded generator (SplitMix64): the same seed gives the same numbers on every platform.
class DrawRandom {
public:
    explicit DrawRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // A number from 0 to n - 1 (n > 0).
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

private:
    std::uint64_t state_;
};

// Which item a round asks next, by index into `boxes` (each item's box, 0-3): one of the items in
// the lowest box, never `previous` while there is another item to ask. `boxes` is not empty.
std::size_t drawItem(const std::vector<int>& boxes, std::optional<std::size_t> previous, DrawRandom& random);

// How many items a round offers at a level (1: three, 2: six, 3: all), never more than the lesson has.
std::size_t choicesAtLevel(int level, std::size_t items);

// The items a round offers, by the same draw: `count` of them (at most boxes.size()), the lowest
// boxes first, each box's items in the order `random` gives. Marks them true in `offered`.
void drawChoices(const std::vector<int>& boxes, std::size_t count, DrawRandom& random, std::vector<bool>& offered);

}  // namespace ll
