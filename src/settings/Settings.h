#pragma once

#include <map>
#include <string>
#include <string_view>

namespace ll {

// What the child has played in one lesson: the game's rounds finished and each item's box (0-3,
// keyed by the item's object name).
struct LessonProgress {
    int rounds = 0;
    std::map<std::string, int> boxes;

    bool operator==(const LessonProgress&) const = default;
};

// The parents' settings and what the child has played: one small record, read and written whole.
// The defaults are the app as it is with no record at all.
struct Settings {
    static constexpr int kVersion = 1;
    static constexpr int kMaxBox = 3;

    bool music = true;
    double musicVolume = 1.0;  // the platform mixer's gain over the music, 0-1
    double voiceVolume = 1.0;  // the same over every other sound
    bool stayInApp = false;    // the menu's back key does nothing
    std::map<std::string, LessonProgress> played;  // by the lesson's scene name

    bool operator==(const Settings&) const = default;
};

// The platform mixer's gain over a sound: the music's (none when the music is off) or the voices'.
inline double mixerGain(const Settings& s, bool music) { return music ? (s.music ? s.musicVolume : 0.0) : s.voiceVolume; }

// Reads a record. Anything it cannot use is read as the defaults, never a fault: a missing, empty,
// truncated or corrupt text, or a version other than this one. A field of the wrong type keeps its
// default; volumes are clamped to 0-1 and boxes to 0-3; lessons and items with unusable names or
// values are dropped. When `problem` is given it receives why something was not used (empty when
// everything was). A text that differs from writeSettings of the result is worth writing back.
Settings parseSettings(std::string_view text, std::string* problem = nullptr);

// The record as JSON text, keys in a fixed order, ending with a newline.
std::string writeSettings(const Settings& settings);

}  // namespace ll
