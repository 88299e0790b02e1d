/*
 * Changes the list of children and keeps each child's play time for one day. The editing functions
 * check the index first and return false with the record untouched. The time functions work on the
 * child playing, and a stored day other than the one asked about counts as no time.
 */
#include "settings/Family.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ll {

namespace {

bool has(const Settings& s, std::size_t child) { return child < s.children.size(); }

std::string shortName(std::string_view name) {
    return std::string(name.substr(0, std::min(name.size(), ChildRecord::kMaxNameBytes)));
}

}  // namespace

bool addChild(Settings& s, std::string_view name) {
    if (s.children.size() >= Settings::kMaxChildren) return false;
    ChildRecord c;
    c.name = shortName(name);
    // With the first and third pictures taken, the new child gets the second.
    for (std::string_view a : kAnimals)
        if (std::none_of(s.children.begin(), s.children.end(), [&](const ChildRecord& o) { return o.animal == a; })) {
            c.animal = a;
            break;
        }
    s.children.push_back(std::move(c));
    return true;
}

bool removeChild(Settings& s, std::size_t child) {
    if (!has(s, child) || s.children.size() == 1) return false;
    s.children.erase(s.children.begin() + static_cast<std::ptrdiff_t>(child));
    // Later children move down one place: with child 2 playing, removing child 1 makes current 1,
    // still the same child.
    if (s.current == child)
        s.current = 0;
    else if (s.current > child)
        --s.current;
    return true;
}

bool resetChild(Settings& s, std::size_t child) {
    if (!has(s, child)) return false;
    ChildRecord& c = s.children[child];
    c.played.clear();
    c.day.clear();
    c.seconds = 0.0;
    return true;
}

bool renameChild(Settings& s, std::size_t child, std::string_view name) {
    if (!has(s, child)) return false;
    s.children[child].name = shortName(name);
    return true;
}

bool setAnimal(Settings& s, std::size_t child, std::string_view animal) {
    if (!has(s, child) || !isAnimal(animal)) return false;
    s.children[child].animal = std::string(animal);
    return true;
}

bool chooseChild(Settings& s, std::size_t child) {
    if (!has(s, child)) return false;
    s.current = child;
    return true;
}

double playedOn(const Settings& s, std::string_view day) {
    const ChildRecord& c = s.child();
    return c.day == day ? c.seconds : 0.0;
}

void addPlayTime(Settings& s, std::string_view day, double seconds) {
    // Written as a negation so that NaN is refused along with zero and negative times.
    if (!(seconds > 0.0) || day.empty()) return;
    ChildRecord& c = s.child();
    if (c.day != day) {
        c.day = std::string(day);
        c.seconds = 0.0;
    }
    c.seconds = std::min(c.seconds + seconds, ChildRecord::kMaxSeconds);
}

PlayTime playTime(const Settings& s, std::string_view day) {
    if (s.breakMinutes <= 0) return PlayTime::Free;
    // With 20 minutes the limit is 1200 seconds: Soften starts at 1020 and Rest at 1200.
    const double limit = s.breakMinutes * 60.0;
    const double played = playedOn(s, day);
    if (played >= limit) return PlayTime::Rest;
    return played >= limit - kSoftenSeconds ? PlayTime::Soften : PlayTime::Free;
}

void playOn(Settings& s, std::string_view day, double minutes) {
    if (s.breakMinutes <= 0 || day.empty()) return;
    // Time past the limit is cut first, or the extra minutes could be used up by it. At a limit of
    // 1200 with 1500 played, 5 minutes more gives 1200 - 300 = 900, which leaves the full five.
    const double played = std::min(playedOn(s, day), s.breakMinutes * 60.0);
    ChildRecord& c = s.child();
    c.day = std::string(day);
    c.seconds = std::max(0.0, played - minutes * 60.0);
}

}  // namespace ll
