#pragma once

#include <cstddef>
#include <string_view>

#include "settings/Settings.h"

namespace ll {

// What a parent does with the children of the record, and the time each plays a day. Each is one
// change of the record, checked here so that every platform keeps the same rules: one to four
// children, each picture an animal, the child playing always one of them.

// A new child with the first picture no other child has; false when there are four already.
bool addChild(Settings& s, std::string_view name);
// The child is gone with their record; the one playing stays the same child where it can (the
// first otherwise). False when it is the only child, or no such child.
bool removeChild(Settings& s, std::size_t child);
// Their lessons and today's time are cleared; the name and the picture stay.
bool resetChild(Settings& s, std::size_t child);
bool renameChild(Settings& s, std::size_t child, std::string_view name);
bool setAnimal(Settings& s, std::size_t child, std::string_view animal);
// The child playing from now on.
bool chooseChild(Settings& s, std::size_t child);

// Time for a break: the child playing has a daily time (Settings::breakMinutes). `day` is the
// platform's local date, "YYYY-MM-DD": a new day starts from nothing.
enum class PlayTime {
    Free,    // no daily time set, or well within it
    Soften,  // the last kSoftenSeconds: the music plays softer
    Rest,    // the time is up: a resting screen until the next day or a parent lets them play on
};
inline constexpr double kSoftenSeconds = 3.0 * 60.0;
// The seconds the child playing has played on `day`.
double playedOn(const Settings& s, std::string_view day);
// Counts `seconds` of play for the child playing on `day`.
void addPlayTime(Settings& s, std::string_view day, double seconds);
PlayTime playTime(const Settings& s, std::string_view day);
// A parent lets the child playing go on for `minutes` more today (from the time they have now).
void playOn(Settings& s, std::string_view day, double minutes);

}  // namespace ll
