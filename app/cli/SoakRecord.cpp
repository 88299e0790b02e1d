/*
 * Writes a settings record to text, parses it again and compares the two, handing the parsed copy
 * over only when nothing was lost and otherwise naming the first part that differs.
 */
#include "SoakRecord.h"

namespace ll::soak {

namespace {

// The first part of two records that differs, for a report.
std::string firstDifference(const Settings& a, const Settings& b) {
    if (a.music != b.music) return "music";
    if (a.musicVolume != b.musicVolume) return "musicVolume";
    if (a.voiceVolume != b.voiceVolume) return "voiceVolume";
    if (a.stayInApp != b.stayInApp) return "stayInApp";
    // Both maps are walked, since a lesson held by b alone would never turn up in a walk over a's.
    for (const auto* from : {&a.played(), &b.played()})
        for (const auto& [lesson, progress] : *from) {
            const auto& other = from == &a.played() ? b.played() : a.played();
            const auto it = other.find(lesson);
            if (it == other.end()) return "played/" + lesson + " is in only one of them";
            if (progress.rounds != it->second.rounds) return "played/" + lesson + "/rounds";
            for (const auto& [item, box] : progress.boxes)
                if (const auto found = it->second.boxes.find(item);
                    found == it->second.boxes.end() || found->second != box)
                    return "played/" + lesson + "/boxes/" + item;
            // Every box of this side has matched by now, so a different size means extra boxes on
            // the other: one box against the same box plus a second passes the loop and is caught
            // here.
            if (progress.boxes.size() != it->second.boxes.size()) return "played/" + lesson + "/boxes";
            if (progress.level != it->second.level) return "played/" + lesson + "/level";
            if (progress.levelFixed != it->second.levelFixed) return "played/" + lesson + "/levelFixed";
            if (progress.goodRounds != it->second.goodRounds) return "played/" + lesson + "/goodRounds";
        }
    // Reached when the records compare unequal though every part looked at above agrees.
    return "the records";
}

}  // namespace

std::optional<std::string> savedRecordFault(const Settings& held, Settings& readBack) {
    std::string problem;
    Settings back = parseSettings(writeSettings(held), &problem);
    if (!problem.empty()) return "W4: the settings record the app saves does not read back whole: " + problem;
    if (back != held)
        return "W4: the settings record the app saves reads back changed (" + firstDifference(held, back) + " differs)";
    // Moved only after both checks, so a fault leaves the caller's record untouched.
    readBack = std::move(back);
    return std::nullopt;
}

}  // namespace ll::soak
