/*
 * Checks the settings record as text, with no file involved. writeSettings turns a Settings into
 * one line of compact JSON; readSettingsRecord turns text back into settings, a kind and a problem
 * message, and parseSettings gives the settings alone. The first tests write and read back whole
 * records. Two tables follow: one sorts texts by kind, the other spoils single fields and expects
 * the rest to survive. Expected values are built as changes to the defaults, and played() means
 * the lessons of the child that current selects.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "settings/Settings.h"

namespace ll {
namespace {

// Settings with a single child whose box counts include both ends of the range, 0 and 3. A count
// of 0 is still an entry and has to be written.
Settings sample() {
    Settings s;
    s.music = false;
    s.musicVolume = 0.35;
    s.voiceVolume = 0.8;
    s.stayInApp = true;
    s.played()["ABC Level"] = {3, {{"A", 0}, {"B", 2}, {"Z", 3}}};
    s.played()["Numbers"] = {0, {{"1", 1}}};
    return s;
}

TEST(SettingsTest, WrittenRecordReadsBackTheSame) {
    const Settings s = sample();
    // Starts with text in it, so the check below shows that parsing a good record clears the
    // message and does not just leave it alone.
    std::string problem = "stale";
    EXPECT_EQ(parseSettings(writeSettings(s), &problem), s);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(parseSettings(writeSettings(Settings{})), Settings{});
}

// What has been traced is written after the rest of a lesson's record, only when something was.
TEST(SettingsTest, TracedItemsAreWrittenOnlyWhenThereAreSome) {
    Settings s = sample();
    // Only this lesson gets traced items; Numbers has none, and its text must not contain the key
    // at all.
    s.played()["ABC Level"].traced = {{"A", 2}, {"B", 1}};
    const std::string text = writeSettings(s);
    EXPECT_NE(text.find(R"("ABC Level":{"rounds":3,"boxes":{"A":0,"B":2,"Z":3},"traced":{"A":2,"B":1}})"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find(R"("Numbers":{"rounds":0,"boxes":{"1":1},"traced")"), std::string::npos) << text;
    std::string problem = "stale";
    EXPECT_EQ(parseSettings(text, &problem), s);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(writeSettings(sample()).find("traced"), std::string::npos);
}

TEST(SettingsTest, RecordIsCompactWithItsKeysInAFixedOrder) {
    // Compares every byte, so a new key, another order or added spaces will fail here. A full
    // volume is written as 1, without a fraction. The line ending is a separate literal because \n
    // is not an escape inside a raw string.
    EXPECT_EQ(writeSettings(Settings{}),
              R"({"version":2,"music":true,"musicVolume":1,"voiceVolume":1,"stayInApp":false,"breakMinutes":0,)"
              R"("reducedMotion":false,"current":0,"children":[{"name":"","animal":"cat","played":{}}]})"
              "\n");
    EXPECT_EQ(writeSettings(sample()),
              R"({"version":2,"music":false,"musicVolume":0.35,"voiceVolume":0.8,"stayInApp":true,"breakMinutes":0,)"
              R"("reducedMotion":false,"current":0,"children":[{"name":"","animal":"cat","played":{)"
              R"("ABC Level":{"rounds":3,"boxes":{"A":0,"B":2,"Z":3}},"Numbers":{"rounds":0,"boxes":{"1":1}}}}]})"
              "\n");
}

// Builds an expected child with no name and no lessons, for comparing with children the reader had
// to fill in itself.
ChildRecord kid(std::string animal, std::string day = "", double seconds = 0.0) {
    ChildRecord c;
    c.animal = std::move(animal);
    c.day = std::move(day);
    c.seconds = seconds;
    return c;
}

// A family: each child's name, picture, lessons and day, the one playing, and the break time.
Settings family() {
    Settings s = sample();
    s.breakMinutes = 20;
    s.reducedMotion = true;
    s.children.push_back({"Ada", "fox", {{"Shapes level", {1, {{"Circle", 2}, {"Heart", 0}}}}}, "2026-12-31", 754.5});
    // back() is still the second child here, so this must come before the third is added.
    s.children.back().played["Shapes level"].asked = {"Circle", "Heart"};
    s.children.push_back({"Bo", "lion", {}, "", 0.0});
    // An index counted from 0, so the third child is the one playing.
    s.current = 2;
    return s;
}

TEST(SettingsTest, EachChildsRecordIsWrittenAndReadApart) {
    Settings s = family();
    // Reads back the whole family at once; comparing kind and problem as well shows that nothing
    // was dropped or corrected on the way.
    const SettingsRecord back = readSettingsRecord(writeSettings(s));
    EXPECT_EQ(back.kind, RecordKind::Usable);
    EXPECT_EQ(back.problem, "");
    EXPECT_EQ(back.settings, s);
    EXPECT_EQ(back.settings.child().name, "Bo");
    EXPECT_TRUE(back.settings.played().empty()) << "the child playing sees their own lessons only";
    // Moving the index is enough to make played() refer to the second child's lessons.
    s.current = 1;
    EXPECT_EQ(s.played().at("Shapes level").boxes.at("Circle"), 2);
    EXPECT_EQ(s.played().count("ABC Level"), 0u);
    // Creates the lesson for the second child only. The first child has one of the same name with
    // 3 rounds, which would become 9 if the two were shared.
    s.played()["ABC Level"].rounds = 9;
    EXPECT_EQ(s.children[0].played.at("ABC Level").rounds, 3) << "another child's record is untouched";
}

// A record of the first version (one child, the lessons at the top) is the first child's now, and
// is written back in this version's form.
TEST(SettingsTest, ARecordOfVersionOneIsReadAsTheFirstChild) {
    // Holds the same values as sample(), but with the lessons at the top level and no list of
    // children, so the result can be compared with sample() directly.
    const std::string v1 = R"({"version":1,"music":false,"musicVolume":0.35,"voiceVolume":0.8,"stayInApp":true,)"
                           R"("played":{"ABC Level":{"rounds":3,"boxes":{"A":0,"B":2,"Z":3}},)"
                           R"("Numbers":{"rounds":0,"boxes":{"1":1}}}})";
    const SettingsRecord r = readSettingsRecord(v1);
    EXPECT_EQ(r.kind, RecordKind::Usable);
    EXPECT_EQ(r.problem, "");
    EXPECT_EQ(r.settings, sample());
    EXPECT_EQ(r.settings.children.size(), 1u);
    EXPECT_NE(writeSettings(r.settings), v1 + "\n") << "upgraded: worth writing back";
    // Version 1 knew no children: a list in it is not read.
    EXPECT_EQ(parseSettings(R"({"version":1,"children":[{"name":"Ada"},{"name":"Bo"}]})"), Settings{});
}

// Names as scene files may have them are written so that they read back the same; a byte that is
// not UTF-8 (no scene file has one) becomes U+FFFD, and the record stays readable and stable.
TEST(SettingsTest, NamesWithAnyCharacterReadBackTheSame) {
    Settings s;
    // Covers what JSON must escape (quote, backslash, tab, line break and a control byte) as well
    // as characters of two and four bytes in UTF-8.
    s.played()["Quote \" back\\slash"] = {1, {{"tab\tnew\nline\x01", 2}, {"\xC3\x84pfel \xF0\x9F\x8D\x8E", 3}}};
    const std::string text = writeSettings(s);
    const SettingsRecord back = readSettingsRecord(text);
    EXPECT_EQ(back.kind, RecordKind::Usable);
    EXPECT_EQ(back.problem, "");
    EXPECT_EQ(back.settings, s);

    Settings stray;
    // FF can never occur in UTF-8, and C3 opens a two-byte character that does not follow. Each is
    // replaced separately, giving two U+FFFD of three bytes each.
    stray.played()["L"].boxes["a\xFF\xC3"] = 1;
    const std::string written = writeSettings(stray);
    EXPECT_NE(written.find("a\xEF\xBF\xBD\xEF\xBF\xBD\""), std::string::npos) << written;
    // The name has changed, so the settings no longer equal stray; what must hold is that writing
    // the record again gives the same text.
    EXPECT_EQ(writeSettings(parseSettings(written)), written);
}

// A record with many items: written in time that grows with its length (bench/SettingsBench.cpp
// measures it) and read back whole, however far beyond a few kilobytes it is.
TEST(SettingsTest, ALargeRecordTheAppWroteReadsBackTheSame) {
    Settings s;
    // Each box takes about 15 bytes, so 80000 of them make some 1.19 MB, above the 1048576 bytes
    // required below. They are spread over seven lessons.
    for (int i = 0; i < 80000; ++i)
        s.played()["Lesson " + std::to_string(i % 7)].boxes["Item " + std::to_string(i)] = i % 4;
    const std::string text = writeSettings(s);
    EXPECT_GT(text.size(), std::size_t{1} << 20);
    const SettingsRecord back = readSettingsRecord(text);
    EXPECT_EQ(back.kind, RecordKind::Usable);
    EXPECT_EQ(back.problem, "");
    EXPECT_EQ(back.settings, s);
}

// What each text is to the app: no record, a record of this version, a newer app's, or one it
// cannot use (read as the defaults; a platform keeps it aside rather than write over it).
struct Kind {
    // Used as the suffix of the test's name, so no two rows may share one.
    const char* name;
    std::string text;
    RecordKind kind;
    Settings expected;
};
void PrintTo(const Kind& c, std::ostream* os) { *os << c.name; }

// Gives the defaults with one change applied, so a row states only what differs from them.
Settings with(auto change) {
    Settings s;
    change(s);
    return s;
}
const Settings kMusicOff = with([](Settings& s) { s.music = false; });

class SettingsKindTest : public ::testing::TestWithParam<Kind> {};

TEST_P(SettingsKindTest, ReadsTheRecordAsItsKind) {
    const SettingsRecord r = readSettingsRecord(GetParam().text);
    EXPECT_EQ(r.kind, GetParam().kind);
    EXPECT_EQ(r.settings, GetParam().expected);
    // The message is empty for a usable record and for no other kind; even missing text must come
    // with a reason.
    EXPECT_EQ(r.problem.empty(), GetParam().kind == RecordKind::Usable) << r.problem;
    // Only missing and usable records may be replaced by a save. A newer or unusable one must not
    // be, or its content would be lost.
    EXPECT_EQ(mayWriteOver(r.kind), GetParam().kind == RecordKind::None || GetParam().kind == RecordKind::Usable);
}

// A complete record in the current form; the CutShort row uses its first half.
const std::string kFull = writeSettings(sample());
constexpr auto kUnusable = RecordKind::Unusable;

// Unusable rows expect the defaults, even where the text holds a readable music value. Binary
// passes its length of 3, because the text would otherwise end at its first byte, a zero, and
// count as missing. An out-of-range number elsewhere costs one field, but in the version it costs
// the whole record.
INSTANTIATE_TEST_SUITE_P(
    Records, SettingsKindTest,
    ::testing::Values(Kind{"Missing", "", RecordKind::None, {}},
                      Kind{"VersionWrittenAsAFraction", "{\"version\": 1.0, \"music\": false}", RecordKind::Usable,
                           kMusicOff},
                      Kind{"NewerVersionKeepsWhatThisAppKnows",
                           "{\"version\": 3, \"music\": false, \"bedtime\": \"19:30\"}", RecordKind::Newer, kMusicOff},
                      Kind{"VersionOne", "{\"version\": 1, \"music\": false}", RecordKind::Usable, kMusicOff},
                      Kind{"CutShort", kFull.substr(0, kFull.size() / 2), kUnusable, {}},
                      Kind{"Corrupt", "{\"version\": 1, \"music\": fals}", kUnusable, {}},
                      Kind{"Binary", std::string("\0\xff\x01", 3), kUnusable, {}},
                      Kind{"BadUtf8InAName", "{\"version\": 1, \"played\": {\"A\xC3(\": {}}}", kUnusable, {}},
                      Kind{"LoneSurrogate", R"({"version": 1, "played": {"A\ud800": {}}})", kUnusable, {}},
                      Kind{"TextAfterTheRecord", "{\"version\": 1} {}", kUnusable, {}},
                      Kind{"NotAnObject", "[1, true]", kUnusable, {}},
                      Kind{"NoVersion", "{\"music\": false}", kUnusable, {}},
                      Kind{"OldVersion", "{\"version\": 0, \"music\": false}", kUnusable, {}},
                      Kind{"VersionAsText", "{\"version\": \"1\", \"music\": false}", kUnusable, {}},
                      Kind{"FractionalVersion", "{\"version\": 1.5, \"music\": false}", kUnusable, {}},
                      Kind{"VersionPastRange", "{\"version\": 1e309, \"music\": false}", kUnusable, {}},
                      Kind{"KeyGivenTwice", "{\"version\": 1, \"music\": false, \"music\": true}", kUnusable, {}},
                      Kind{"Comment", "{\"version\": 1, // the app's\n \"music\": false}", kUnusable, {}},
                      Kind{"TooLarge",
                           "{\"version\": 1, \"x\": \"" + std::string(Settings::kMaxRecordBytes, 'x') + "\"}",
                           kUnusable,
                           {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A record of this version with some fields the reader cannot use: those keep their defaults or
// are clamped; the rest is read.
struct Partial {
    const char* name;
    std::string text;
    Settings expected;
};
// Prints the text as well as the name, so a failure shows the record that caused it.
void PrintTo(const Partial& c, std::ostream* os) { *os << c.name << ": " << c.text; }

class SettingsPartialTest : public ::testing::TestWithParam<Partial> {};

// A partly spoiled record is still usable, so it may be written over, but the message must say
// that something was lost.
TEST_P(SettingsPartialTest, KeepsWhatItCanUse) {
    const SettingsRecord r = readSettingsRecord(GetParam().text);
    EXPECT_EQ(r.kind, RecordKind::Usable);
    EXPECT_EQ(r.settings, GetParam().expected);
    EXPECT_NE(r.problem, "");
}

// Each row mixes fields that can be used with fields that cannot. In the first, the stayInApp
// inside the unknown key x must not be mistaken for the one at the top, which has the wrong type
// and stays at its default.
INSTANTIATE_TEST_SUITE_P(
    Fields, SettingsPartialTest,
    ::testing::Values(
        Partial{"WrongTypesKeepDefaults",
                R"({"version": 1, "music": "no", "musicVolume": "loud", "voiceVolume": null, "stayInApp": 1,
                    "played": [], "x": {"stayInApp": true}})",
                Settings{}},
        Partial{"VolumesClamped", R"({"version": 1, "musicVolume": 7, "voiceVolume": -0.5, "stayInApp": true})",
                with([](Settings& s) {
                    // The 7 is pulled down to 1 and the -0.5 up to 0, while stayInApp is taken as
                    // it stands.
                    s.musicVolume = 1.0;
                    s.voiceVolume = 0.0;
                    s.stayInApp = true;
                })},
        Partial{"BoxesClampedBadItemsDropped",
                R"({"version": 1, "music": false, "played": {"ABC Level": {"rounds": 2.7, "boxes":
                    {"A": 9, "B": -3, "C": 1.9, "D": "2", "": 1}}}})",
                with([](Settings& s) {
                    s.music = false;
                    // Counts lose their fraction and are held within 0 to 3: 9 becomes 3, -3
                    // becomes 0 and 1.9 becomes 1. Rounds of 2.7 become 2. The count given as text
                    // and the item without a name are dropped.
                    s.played()["ABC Level"] = {2, {{"A", 3}, {"B", 0}, {"C", 1}}};
                })},
        Partial{"TracedCountsBelowOneOrNotCountsDropped",
                R"({"version": 1, "played": {"ABC Level": {"rounds": 0, "boxes": {},
                    "traced": {"A": 2.5, "B": 0, "C": "1", "": 1, "D": 3}}}})",
                with([](Settings& s) {
                    // 2.5 becomes 2. Here a 0 is dropped, whereas a box keeps it, so B does not
                    // appear.
                    s.played()["ABC Level"].traced = {{"A", 2}, {"D", 3}};
                })},
        Partial{"BadLessonsDropped",
                R"({"version": 1, "played": {"": {"rounds": 1}, "Shapes": 4, "Colors": {"rounds": -1,
                    "boxes": [1]}, "Numbers": {"rounds": 1e300}}})",
                with([](Settings& s) {
                    // Colors is an object, so the lesson stays although neither of its fields is
                    // usable. The lesson without a name and Shapes, which is a number, go
                    // entirely.
                    s.played()["Colors"] = {};
                    // 1e300 still fits in a double, so it is cut to the largest number of rounds
                    // and not dropped.
                    s.played()["Numbers"] = {1000000000, {}};
                })},
        // Past a double's range is out of range too: only that field goes, not the whole record.
        Partial{"NumbersPastRangeDropOnlyTheirField",
                R"({"version": 1, "music": false, "musicVolume": 1e309, "voiceVolume": -1e400, "played": {"ABC Level":
                    {"rounds": 1e999, "boxes": {"A": 1e309, "B": 2, "C": )" +
                    std::string(400, '9') + R"(}}}})",
                with([](Settings& s) {
                    s.music = false;
                    // 1e999 is too large for a double, so rounds falls back to 0. Box A and box C,
                    // with its 400 nines, go for the same reason, and only B is left.
                    s.played()["ABC Level"] = {0, {{"B", 2}}};
                })},
        Partial{"BreakTimesOtherThanTheChoicesAreOff", R"({"version": 2, "breakMinutes": 25, "reducedMotion": 1})",
                Settings{}},
        Partial{"BreakTimeOfTheWrongType", R"({"version": 2, "breakMinutes": "20", "reducedMotion": true})",
                with([](Settings& s) { s.reducedMotion = true; })},
        Partial{"AskedItemsWithoutANameDropped",
                R"({"version": 2, "children": [{"played": {"Numbers": {"asked": ["1", "", 2, "3"]}}}]})",
                with([](Settings& s) {
                    // The items left keep their order; the empty text and the number 2 are taken
                    // out.
                    s.played()["Numbers"].asked = {"1", "3"};
                })},
        Partial{"AskedNotAList", R"({"version": 2, "children": [{"played": {"Numbers": {"asked": "1"}}}]})",
                with([](Settings& s) { s.played()["Numbers"] = {}; })},
        Partial{"ChildrenNotAListOrEmptyKeepOne", R"({"version": 2, "children": [], "current": 0})", Settings{}},
        Partial{"ChildrenPastTheFourthDropped",
                R"({"version": 2, "children": [{"animal": "dog"}, {"animal": "dog"}, {"animal": "pig"},
                    {"animal": "fox"}, {"animal": "lion"}], "current": 4})",
                with([](Settings& s) {
                    // Index 4 meant the fifth child, which is dropped, so current goes back to 0.
                    // The two dogs show that an animal given twice is not corrected.
                    s.children = {kid("dog"), kid("dog"), kid("pig"), kid("fox")};
                })},
        Partial{"BadChildFieldsKeepDefaultsAndAFreeAnimal",
                R"({"version": 2, "current": 1.5, "children": [{"name": 7, "animal": "cat"},
                    {"name": ")" +
                    std::string(61, 'n') + R"(", "animal": "unicorn", "played": {"Numbers":
                    {"rounds": 2}}, "day": "2026-13-01", "seconds": 30}, "Ada"]})",
                with([](Settings& s) {
                    // The name of 61 letters and the unknown animal are refused. The first child
                    // has the cat, so this one gets the dog. Month 13 makes the day invalid and
                    // the seconds go with it, but the lesson stays.
                    ChildRecord second = kid("dog");
                    second.played["Numbers"].rounds = 2;
                    // The third entry is text and not an object, yet it still counts as a child,
                    // with defaults and the next free animal. The fractional current becomes 0.
                    s.children = {kid("cat"), second, kid("duck")};
                })},
        Partial{"PlayTimeClampedAndNeedsItsDay",
                R"({"version": 2, "children": [{"day": "2026-12-31", "seconds": 1e6}, {"seconds": 5},
                    {"day": "2026-12-31", "seconds": -1}]})",
                with([](Settings& s) {
                    // The first time is cut to the maximum. The second has no day, so its seconds
                    // are dropped; the third is negative, which removes its day as well.
                    s.children = {kid("cat", "2026-12-31", ChildRecord::kMaxSeconds), kid("dog"), kid("duck")};
                })}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ll
