#pragma once

#include <cstdint>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace ll {

// What the child has played of one kind of round other than Find it in a lesson (Count it, Match
// it): the same as Find it's fields of LessonProgress below. A parent's fixing of the lesson's
// level holds for every kind.
struct RoundRecord {
    int rounds = 0;
    std::map<std::string, int> boxes{};
    int level = 1;
    int goodRounds = 0;

    bool operator==(const RoundRecord&) const = default;
};

// What the child has played in one lesson: the game's rounds finished, each item's box (0-3,
// keyed by the item's object name), the items traced, and the game's level (1-3: how many items a round offers),
// which moves with the child unless a parent has fixed it.
struct LessonProgress {
    static constexpr int kMinLevel = 1;
    static constexpr int kMaxLevel = 3;

    int rounds = 0;
    std::map<std::string, int> boxes{};
    int level = kMinLevel;
    bool levelFixed = false;  // a parent chose the level: rounds no longer move it
    int goodRounds = 0;       // rounds in a row that went well at this level (0 or 1; two move it up)
    // The other kinds of round, by name ("count", "match"); the fields above are Find it's.
    std::map<std::string, RoundRecord> kinds{};
    // Trace it: how many times each item was traced whole, by its object name.
    std::map<std::string, int> traced{};

    bool operator==(const LessonProgress&) const = default;
};

// The parents' settings and what the child has played: one small record, read and written whole.
// The defaults are the app as it is with no record at all.
struct Settings {
    static constexpr int kVersion = 1;
    static constexpr int kMaxBox = 3;
    // Far beyond any record the bundled content makes (a few kilobytes) and beyond what any content
    // within the scene files' own limits could: a larger text is not one of ours.
    static constexpr std::size_t kMaxRecordBytes = std::size_t{64} << 20;

    bool music = true;
    double musicVolume = 1.0;                      // the platform mixer's gain over the music, 0-1
    double voiceVolume = 1.0;                      // the same over every other sound
    bool stayInApp = false;                        // the menu's back key does nothing
    std::map<std::string, LessonProgress> played;  // by the lesson's scene name

    bool operator==(const Settings&) const = default;
};

// The platform mixer's gain over a sound: the music's (none when the music is off) or the voices'.
inline double mixerGain(const Settings& s, bool music) {
    return music ? (s.music ? s.musicVolume : 0.0) : s.voiceVolume;
}

// What a stored text is to this app, which decides whether a platform may write over it.
enum class RecordKind {
    None,      // no record (an empty text): the defaults, written freely
    Usable,    // a record of this version; a field it could not use keeps its default
    Newer,     // a newer app's record: the fields this app knows are read, and it is never written over
    Unusable,  // not a record this app can read: the defaults, and it is kept aside before any write
};

// How many times the lesson logic has changed the record: a platform that stores the record soon
// after each change attaches one beside it and watches it move.
struct SettingsChanges {
    std::uint32_t count = 0;
};

struct SettingsRecord {
    Settings settings;
    RecordKind kind = RecordKind::None;
    std::string problem;  // why something was not used; empty when everything was
};

// Reads a record; nothing in it is ever a fault. A text that is not strict JSON (a key given twice,
// a comment, cut short, bad UTF-8), not an object, larger than kMaxRecordBytes or of no version
// this app knows is Unusable. Within a record, a field of the wrong type or out of range (a number
// past a double's range too) keeps its default; finite volumes are clamped to 0-1, boxes to 0-3;
// lessons and items with unusable names or values are dropped; a level that is not a whole number
// from 1 to 3 reads as 1. The version may be written 1.0.
SettingsRecord readSettingsRecord(std::string_view text);

// The same, for its settings alone. When `problem` is given it receives why something was not used
// (empty when everything was). A text that differs from writeSettings of the result is worth
// writing back, as long as the record's kind allows it.
Settings parseSettings(std::string_view text, std::string* problem = nullptr);

// Whether a platform may replace a record of this kind with its own, without keeping it aside.
inline bool mayWriteOver(RecordKind kind) { return kind == RecordKind::None || kind == RecordKind::Usable; }

// The record as compact JSON text, keys in a fixed order, ending with a newline (a lesson's level,
// its fixing, its run of good rounds and its other kinds of round only when they are not the
// defaults, so that a record of an app without them reads the same); its length and
// the time it takes grow linearly with the number of items. readSettingsRecord reads it back the
// same, as Usable.
std::string writeSettings(const Settings& settings);

}  // namespace ll
