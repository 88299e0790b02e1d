#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Diagnostics.h"

namespace ll {

// The kinds of lesson controller: what a lesson's close-up does. Every lesson scene holds one
// controller of its kind.
enum class LessonKind {
    Alphabet,    // the item zooms in, its example picture and sound play, the overview returns on a transition
    Numbers,     // the number's voice, then its counting pictures one after another
    MiddleZoom,  // the item zooms to the middle on the sing-along's states (shapes, colours)
};
std::string_view lessonKindName(LessonKind kind);
std::optional<LessonKind> lessonKindNamed(std::string_view name);

// The game's rounds a lesson offers: Find it, Match it (a picture asks for its partner) and Count
// it (a group is counted, then its number found).
enum class RoundKind { Find, Match, Count };
std::string_view roundKindName(RoundKind kind);

// One lesson of the content: a row of its lessons table (content/lessons.json, which the content
// tools write from tools/tables/lessons.tsv).
struct LessonEntry {
    std::string id;     // short and stable: the record and the content files use it
    std::string scene;  // the scene's name, as its file declares it and the launchers load it
    std::string name;   // what a parent reads
    LessonKind kind = LessonKind::Alphabet;
    std::string items;  // the items' table of the content tools
    std::vector<RoundKind> rounds;
};

struct LessonTable {
    std::vector<LessonEntry> lessons;  // in the menu's order

    const LessonEntry* byScene(std::string_view scene) const;
    const LessonEntry* byId(std::string_view id) const;
};

inline constexpr std::string_view kLessonTableFile = "lessons.json";

// Reads a lessons table from its text; faults go to `faults` (whose file names it) with the JSON
// place, and a table with any fault is not returned.
std::optional<LessonTable> parseLessonTable(std::string_view text, Diagnostics& faults);

// The content folder's table, lessons.json at its top. Without the file: nullopt and no fault (the
// content then has no table; the lessons are the scenes that hold a lesson controller). A file
// that cannot be read or has a fault: nullopt and the faults.
std::optional<LessonTable> readLessonTable(const std::filesystem::path& contentDir, Diagnostics& faults);

}  // namespace ll
