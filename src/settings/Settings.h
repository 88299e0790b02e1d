#pragma once

#include <cstdint>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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
    // The items a round has asked for at least once: a box of 0 is "still learning" only for
    // these ("not asked yet" for the rest).
    std::set<std::string> asked{};

    bool operator==(const LessonProgress&) const = default;
};

// One child of the family: what the parent calls them, their picture (an animal), what they have
// played, and their play time on one day (the platform's local date).
struct ChildRecord {
    static constexpr std::size_t kMaxNameBytes = 60;
    static constexpr double kMaxSeconds = 24.0 * 60 * 60;

    std::string name;                              // empty: the parents' page says "Child 1"...
    std::string animal = "cat";                    // one of kAnimals
    std::map<std::string, LessonProgress> played;  // by the lesson's scene name
    std::string day;                               // "YYYY-MM-DD" that `seconds` counts for; empty: none yet
    double seconds = 0.0;                          // time played on `day`

    bool operator==(const ChildRecord&) const = default;
};

// The children's pictures a parent chooses from (pictures/things/NAME.png in the content).
inline constexpr std::string_view kAnimals[] = {"cat", "dog", "duck", "fish", "fox", "lion", "pig", "zebra"};
bool isAnimal(std::string_view name);

// The parents' settings and what each child has played: one small record, read and written whole.
// The defaults are the app as it is with no record at all: one child, nothing played.
struct Settings {
    static constexpr int kVersion = 2;
    static constexpr int kMaxBox = 3;
    static constexpr std::size_t kMaxChildren = 4;
    // The daily times a parent can choose, in minutes (0: no limit).
    static constexpr int kBreakChoices[] = {0, 10, 20, 30, 45, 60};
    // Far beyond any record the bundled content makes (a few kilobytes) and beyond what any content
    // within the scene files' own limits could: a larger text is not one of ours.
    static constexpr std::size_t kMaxRecordBytes = std::size_t{64} << 20;

    bool music = true;
    double musicVolume = 1.0;    // the platform mixer's gain over the music, 0-1
    double voiceVolume = 1.0;    // the same over every other sound
    bool stayInApp = false;      // the menu's back key does nothing
    int breakMinutes = 0;        // each child's daily play time, one of kBreakChoices; 0: no limit
    bool reducedMotion = false;  // zooms and wiggles drawn as short fades, pulses still
    std::vector<ChildRecord> children{ChildRecord{}};  // 1 to kMaxChildren
    std::size_t current = 0;                           // the child playing, an index of children

    // The child playing (the first when `current` is out of range); there is always one.
    ChildRecord& child();
    const ChildRecord& child() const;
    // What the child playing has played, by the lesson's scene name.
    std::map<std::string, LessonProgress>& played() { return child().played; }
    const std::map<std::string, LessonProgress>& played() const { return child().played; }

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
// from 1 to 3 reads as 1; a break time that is not one of the choices is off; children past the
// fourth are dropped, and an unknown animal is the first free one. The version may be written 1.0.
// A record of version 1 (one child, its lessons under "played") is read as the first child's.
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
