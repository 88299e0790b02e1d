/*
 * Checks that settings survive being written and read back, and that damaged records are read as
 * far as they can be. The first tests fix the round trip and the exact text of a default record.
 * Two parameterized suites then split bad input in two: records refused as a whole, which give the
 * defaults, and records with some bad fields, where the good ones are still read. In both suites
 * the parser must also describe a problem.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "settings/Settings.h"

namespace ll {
namespace {

Settings sample() {
    // Each plain field differs from its default, so a field lost in writing or reading makes the
    // round trip fail.
    Settings s;
    s.music = false;
    s.musicVolume = 0.35;
    s.voiceVolume = 0.8;
    s.stayInApp = true;
    s.played["ABC Level"] = {3, {{"A", 0}, {"B", 2}, {"Z", 3}}};
    s.played["Numbers"] = {0, {{"1", 1}}};
    return s;
}

TEST(SettingsTest, WrittenRecordReadsBackTheSame) {
    const Settings s = sample();
    // Starts non-empty to prove that a successful parse clears the text left by an earlier one.
    std::string problem = "stale";
    EXPECT_EQ(parseSettings(writeSettings(s), &problem), s);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(parseSettings(writeSettings(Settings{})), Settings{});
}

TEST(SettingsTest, RecordHasItsKeysInAFixedOrder) {
    EXPECT_EQ(writeSettings(Settings{}),
              "{\n  \"version\": 1,\n  \"music\": true,\n  \"musicVolume\": 1.0,\n  \"voiceVolume\": 1.0,\n"
              "  \"stayInApp\": false,\n  \"played\": {}\n}\n");
}

// A record the reader cannot use at all: every one of them reads as the defaults.
struct Unusable {
    const char* name;
    std::string text;
};
// Prints the name alone, as the text of one case runs to over two million characters. The test
// library finds this function through the type's namespace, so it must stay beside the struct.
void PrintTo(const Unusable& c, std::ostream* os) { *os << c.name; }

class SettingsUnusableTest : public ::testing::TestWithParam<Unusable> {};

TEST_P(SettingsUnusableTest, ReadsAsTheDefaults) {
    std::string problem;
    EXPECT_EQ(parseSettings(GetParam().text, &problem), Settings{});
    EXPECT_NE(problem, "");
    // Its defaults differ from the text, so a platform writes the record back.
    EXPECT_NE(writeSettings(Settings{}), GetParam().text);
}

// A valid record with non-default values. Cut in half it is no longer complete JSON, and any value
// salvaged from it could show up as a difference from the defaults.
const std::string kFull = writeSettings(sample());

// The binary case passes its length, 3, because its first byte is zero and would otherwise end the
// string. The large case is well-formed JSON with 2 << 20 = 2097152 filler characters, so its size
// is the reason for refusal. Case names become part of test names and must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Records, SettingsUnusableTest,
    ::testing::Values(Unusable{"Missing", ""}, Unusable{"Truncated", kFull.substr(0, kFull.size() / 2)},
                      Unusable{"Corrupt", "{\"version\": 1, \"music\": fals}"}, Unusable{"Binary", std::string("\0\xff\x01", 3)},
                      Unusable{"NotAnObject", "[1, true]"}, Unusable{"NoVersion", "{\"music\": false}"},
                      Unusable{"OldVersion", "{\"version\": 0, \"music\": false}"},
                      Unusable{"NewerVersion", "{\"version\": 2, \"music\": false}"},
                      Unusable{"VersionAsText", "{\"version\": \"1\", \"music\": false}"},
                      Unusable{"FractionalVersion", "{\"version\": 1.5, \"music\": false}"},
                      Unusable{"KeyGivenTwice", "{\"version\": 1, \"music\": false, \"music\": true}"},
                      Unusable{"Comment", "{\"version\": 1, // the app's\n \"music\": false}"},
                      Unusable{"TooLarge", "{\"version\": 1, \"x\": \"" + std::string(2 << 20, 'x') + "\"}"}),
    [](const auto& info) { return std::string(info.param.name); });

// A record of this version with some fields the reader cannot use: those keep their defaults or
// are clamped; the rest is read.
struct Partial {
    const char* name;
    const char* text;
    Settings expected;
};
void PrintTo(const Partial& c, std::ostream* os) { *os << c.name << ": " << c.text; }

// Builds an expected value from the defaults, so each case states just the fields that its record
// changes.
Settings with(auto change) {
    Settings s;
    change(s);
    return s;
}

class SettingsPartialTest : public ::testing::TestWithParam<Partial> {};

TEST_P(SettingsPartialTest, KeepsWhatItCanUse) {
    std::string problem;
    EXPECT_EQ(parseSettings(GetParam().text, &problem), GetParam().expected);
    // A record that is partly used still reports what was dropped or clamped.
    EXPECT_NE(problem, "");
}

// In the first case stayInApp is 1, which is not taken as true, and the stayInApp nested under the
// unknown key x must not be picked up either.
INSTANTIATE_TEST_SUITE_P(
    Fields, SettingsPartialTest,
    ::testing::Values(
        Partial{"WrongTypesKeepDefaults",
                R"({"version": 1, "music": "no", "musicVolume": "loud", "voiceVolume": null, "stayInApp": 1,
                    "played": [], "x": {"stayInApp": true}})",
                Settings{}},
        Partial{"VolumesClamped", R"({"version": 1, "musicVolume": 7, "voiceVolume": -0.5, "stayInApp": true})",
                with([](Settings& s) {
                    s.musicVolume = 1.0;
                    s.voiceVolume = 0.0;
                    s.stayInApp = true;
                })},
        Partial{"BoxesClampedBadItemsDropped",
                R"({"version": 1, "music": false, "played": {"ABC Level": {"rounds": 2.7, "boxes":
                    {"A": 9, "B": -3, "C": 1.9, "D": "2", "": 1}}}})",
                with([](Settings& s) {
                    s.music = false;
                    // Rounds of 2.7 and a box of 1.9 lose their fractions, giving 2 and 1. Boxes
                    // are held to 0 through 3, so 9 becomes 3 and -3 becomes 0. The box given as
                    // text and the one with an empty name are dropped.
                    s.played["ABC Level"] = {2, {{"A", 3}, {"B", 0}, {"C", 1}}};
                })},
        Partial{"BadLessonsDropped",
                R"({"version": 1, "played": {"": {"rounds": 1}, "Shapes": 4, "Colors": {"rounds": -1,
                    "boxes": [1]}, "Numbers": {"rounds": 1e300}}})",
                with([](Settings& s) {
                    // A lesson that is an object stays even when its contents are unusable, while
                    // the one with an empty name and the one given as a number vanish.
                    s.played["Colors"] = {};
                    // Rounds stop at 1000000000, which keeps a value such as 1e300 from
                    // overflowing an integer.
                    s.played["Numbers"] = {1000000000, {}};
                })}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ll
