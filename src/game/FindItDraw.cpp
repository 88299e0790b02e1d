#include "game/FindItDraw.h"

#include <algorithm>
#include <climits>

namespace ll {

std::uint64_t DrawRandom::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::size_t drawItem(const std::vector<int>& boxes, std::optional<std::size_t> previous, DrawRandom& random) {
    const bool skipPrevious = previous && boxes.size() > 1;
    int lowest = INT_MAX;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (!(skipPrevious && i == *previous)) lowest = std::min(lowest, boxes[i]);
    // The items in the lowest box, counted, then the one drawn found by its place among them.
    const auto inPool = [&](std::size_t i) { return !(skipPrevious && i == *previous) && boxes[i] == lowest; };
    std::size_t count = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) count += inPool(i) ? 1 : 0;
    std::size_t drawn = random.below(count);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (inPool(i) && drawn-- == 0) return i;
    return 0;  // not reached: the pool holds `count` items
}

std::size_t choicesAtLevel(int level, std::size_t items) {
    if (level <= 1) return std::min<std::size_t>(3, items);
    if (level == 2) return std::min<std::size_t>(6, items);
    return items;
}

void drawChoices(const std::vector<int>& boxes, std::size_t count, DrawRandom& random, std::vector<bool>& offered) {
    offered.assign(boxes.size(), false);
    // An item drawn is put past every box, so that the next draw takes another.
    std::vector<int> left = boxes;
    for (std::size_t n = 0; n < std::min(count, boxes.size()); ++n) {
        const std::size_t i = drawItem(left, std::nullopt, random);
        offered[i] = true;
        left[i] = INT_MAX;
    }
}

}  // namespace ll
