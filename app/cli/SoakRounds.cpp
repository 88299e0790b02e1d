/*
 * Follows one game through trace lines and a check after each frame, and reports a broken rule as
 * text. rescan points it at a scene's game and works out how long a round may outlast its last
 * tap. traceLine then keeps the hearings and the tap time and notes a fault, which stops further
 * lines from being read until afterStep hands it out. With no fault noted, afterStep tests the
 * time bound and the buttons itself.
 */
#include "SoakRounds.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "game/FindItPrompt.h"
#include "host/AudioSource.h"
#include "host/Button.h"
#include "lesson/LessonView.h"

namespace ll::soak {

namespace {

// The closing quote is compared too, so "ask" does not match a longer name that starts with it.
// That test comes last because only a matched name guarantees its position lies within the line,
// where substr cannot throw.
bool isEvent(std::string_view line, std::string_view ev) {
    const std::size_t at = line.find("\"ev\":\"");
    return at != std::string_view::npos && line.substr(at + 6, ev.size()) == ev &&
           line.substr(at + 6 + ev.size(), 1) == "\"";
}

// The text of a field that holds an object path (the content's names hold no quote or backslash).
std::string_view field(std::string_view line, std::string_view key) {
    const std::string open = "\"" + std::string(key) + "\":\"";
    const std::size_t at = line.find(open);
    if (at == std::string_view::npos) return {};
    const std::size_t from = at + open.size();
    const std::size_t to = line.find('"', from);
    // The result points into the line and lives no longer than it; a missing or unclosed field
    // gives an empty view.
    return to == std::string_view::npos ? std::string_view{} : line.substr(from, to - from);
}

}  // namespace

void RoundWatch::rescan(const FindIt* game, const LessonView* lesson) {
    game_ = game;
    lesson_ = lesson;
    roundsBegun_ = 0;
    hearings_ = 0;
    lastTapAt_ = world_.time();
    // After its last tap a round may still play an answer's sound, the answer shown, a question and
    // the fanfare, then wait out the quiet end and the stars' moment; a frame's margin and a second.
    double longest = 0.0;
    if (game)
        for (const AudioSource* s : game->sounds()) longest = std::max(longest, static_cast<double>(s->clipLength()));
    bound_ = FindIt::kQuietEndSeconds + FindIt::kQuietStarsSeconds + FindIt::kShownSeconds + 3.0 * longest + 1.0;
}

void RoundWatch::traceLine(std::string_view line) {
    const FindIt* game = game_.get();
    if (!game || fault_) return;
    if (isEvent(line, "ask")) {
        hearings_ = 0;
    } else if (isEvent(line, "tap")) {
        // A refused tap, or one outside a round, does not extend the round's time.
        if (game->inRound() && line.find("\"ok\":true") != std::string_view::npos) lastTapAt_ = world_.time();
    } else if (isEvent(line, "audio")) {
        if (line.find("\"playing\":true") == std::string_view::npos) return;
        const Object* o = world_.findObject(std::string(field(line, "obj")));
        if (!o || !o->get<FindItPrompt>()) return;
        // Counted before the comparison, so hearing number kMaxHearings still passes and the next
        // one is the fault.
        mostHearings_ = std::max(mostHearings_, ++hearings_);
        if (hearings_ > FindIt::kMaxHearings)
            fault_ = "G6: the question for '" + (o->parent() ? o->parent()->path() : o->path()) + "' was asked " +
                     std::to_string(hearings_) + " times";
    } else if (isEvent(line, "count")) {
        const std::size_t at = line.find("\"n\":");
        // Four characters are enough for the number, as atoi stops at the first non-digit: "12,\""
        // gives 12. A missing field gives 0, which fails the range test below.
        const int n = at == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(at + 4, 4)).c_str());
        if (n < 1 || n > game->groupSize())
            fault_ = "G8: '" + std::string(field(line, "item")) + "' counted as " + std::to_string(n) +
                     " of a group of " + std::to_string(game->groupSize());
    } else if (isEvent(line, "answer")) {
        const std::string item(field(line, "item"));
        const Object* o = world_.findObject(item);
        if (!o || !game->offers(*o)) fault_ = "G7: the answer counted '" + item + "', which the round does not offer";
    }
}

std::optional<std::string> RoundWatch::afterStep() {
    // Taking the fault out also clears it, so traceLine resumes with the next line.
    if (fault_) return std::exchange(fault_, std::nullopt);
    const FindIt* game = game_.get();
    if (!game) return std::nullopt;
    const double now = world_.time();
    // A new round restarts the clock; otherwise one begun long after the last tap would break the
    // bound at once.
    if (game->roundsBegun() != roundsBegun_) {
        roundsBegun_ = game->roundsBegun();
        lastTapAt_ = now;
    }
    if (!game->inRound()) return std::nullopt;
    if (now - lastTapAt_ > bound_)
        return "G5: a round still runs " + std::to_string(now - lastTapAt_) + " s after its last tap (bound " +
               std::to_string(bound_) + " s)";
    if (const LessonView* lesson = lesson_.get())
        for (const Ref<Button>& b : lesson->selectionButtons())
            if (const Button* button = b.get(); button && button->acceptsTaps())
                if (const Object* item = button->binding().argument.get(); item && !game->offers(*item))
                    return "G7: the faded item '" + item->path() + "' takes taps in a round";
    return std::nullopt;
}

}  // namespace ll::soak
