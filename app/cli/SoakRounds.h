#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/FindIt.h"
#include "host/Ref.h"
#include "host/World.h"
#include "lesson/LessonView.h"

namespace ll::soak {

// The game's invariants that follow a round through its trace (the checker forwards every line
// and calls afterStep once a frame, with the lesson's game or null):
//   G5  A round ends within its bound after its last accepted tap (or its start): the quiet end,
//       the stars' moment and the longest sounds of the round that may still play before it.
//   G6  No question is asked more than FindIt::kMaxHearings times (its prompt played).
//   G7  A faded item never counts: no answer names an item the round does not offer, and no item
//       it does not offer takes taps.
//   G8  A count never passes the objects of the group counted (Count it): the nth counted is at
//       most its group's size.
class RoundWatch {
public:
    explicit RoundWatch(World& world) : world_(world) {}

    // A new scene was scanned: `game` is its game and `lesson` its lesson, or null.
    void rescan(const FindIt* game, const LessonView* lesson);
    void traceLine(std::string_view line);
    std::optional<std::string> afterStep();

    // The longest a round can run after its last accepted tap.
    double bound() const { return bound_; }
    // The most times one question was asked, for the soak's summary.
    int mostHearings() const { return mostHearings_; }

private:
    World& world_;
    Ref<const FindIt> game_;  // (a scene replaced in this frame has taken them)
    Ref<const LessonView> lesson_;
    double bound_ = 0.0;
    int roundsBegun_ = 0;
    double lastTapAt_ = 0.0;
    int hearings_ = 0;  // the current question's prompts, from the trace
    int mostHearings_ = 0;
    std::optional<std::string> fault_;  // found in a trace line, reported after the frame
};

}  // namespace ll::soak
