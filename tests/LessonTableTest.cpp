// The lessons table (lessons.json): what it names, every fault of the file with its place, and
// `check`'s hold on a content folder to it: each lesson a scene with a controller of its kind, each
// scene with a controller a lesson, each lesson a tile of the menu.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "content/LessonTable.h"
#include "support/CliRun.h"

namespace ll {
namespace {

namespace fs = std::filesystem;

// Reads the real content folder rather than a fixture, so a change to the shipped table has to be
// matched here. One row is compared field by field, and the others are sampled through the
// lookups.
TEST(LessonTable, TheBundledTableNamesTheFourLessonsInTheMenusOrder) {
    Diagnostics faults;
    const std::optional<LessonTable> table = readLessonTable(LL_CONTENT, faults);
    ASSERT_TRUE(table) << testing::PrintToString(faults.lines());
    // An ASSERT, because the rows are indexed next and a shorter table would be read past its end.
    ASSERT_EQ(table->lessons.size(), 4u);
    const LessonEntry& numbers = table->lessons[1];
    EXPECT_EQ(numbers.id, "numbers");
    EXPECT_EQ(numbers.scene, "123 level");
    EXPECT_EQ(numbers.name, "Numbers 1 to 10");
    EXPECT_EQ(numbers.kind, LessonKind::Numbers);
    EXPECT_EQ(numbers.rounds, (std::vector<RoundKind>{RoundKind::Find, RoundKind::Count}));
    // byId and byScene return a pointer that is null when nothing matches, so these lines rely on
    // the lesson being in the table and would crash rather than fail if it were gone.
    EXPECT_EQ(table->byId("abc")->rounds, (std::vector<RoundKind>{RoundKind::Find, RoundKind::Match}));
    EXPECT_EQ(table->byScene("Colors level")->kind, LessonKind::MiddleZoom);
    EXPECT_EQ(table->byId("abc")->scene, "ABC Level");
    // The menu is a scene but not a lesson, which makes it the natural example of a lookup that
    // finds nothing.
    EXPECT_EQ(table->byScene("Main Menu"), nullptr);
}

struct BadTable {
    const char* what;
    // A std::string rather than a literal, since many cases are put together from kRow and some
    // extra text.
    std::string text;
    // Given without the "lessons.json: " in front, which the test adds.
    const char* fault;  // the first fault line
};
void PrintTo(const BadTable& c, std::ostream* os) { *os << c.what; }

// The fields of a valid row without its braces, so that a case can add fields before closing it.
// It has no "rounds", which a row may leave out.
const char* const kRow =
    R"("id": "abc", "scene": "ABC Level", "name": "Letters", "kind": "alphabet", "items": "letters")";

class LessonTableFaults : public testing::TestWithParam<BadTable> {};

// Parses the text directly, with no file involved. Just the first line is compared, so a text may
// hold more faults, but the one a case is about must be reported first.
TEST_P(LessonTableFaults, AreRefusedWithTheirPlace) {
    const BadTable& c = GetParam();
    Diagnostics faults("lessons.json");
    EXPECT_FALSE(parseLessonTable(c.text, faults));
    // front() on an empty list is undefined, so the test has to stop here if nothing was reported.
    ASSERT_FALSE(faults.lines().empty());
    EXPECT_EQ(faults.lines().front(), std::string("lessons.json: ") + c.fault);
}

// Places are paths into the JSON that count from 0, so "/lessons/1/id" is the id of the second
// row. Malformed text has no such path and gets a line and column instead: "{\"lessons\": [" is 13
// characters long, so its missing rest is at column 14.
INSTANTIATE_TEST_SUITE_P(
    Cases, LessonTableFaults,
    testing::Values(
        BadTable{"NotJson", "{\"lessons\": [",
                 "line 1, column 14: malformed JSON: syntax error while parsing value - unexpected end of input; "
                 "expected '[', '{', or a literal"},
        BadTable{"KeyTwice", "{\"lessons\": [], \"lessons\": []}", "/lessons: the key \"lessons\" is given twice"},
        BadTable{"NotATable", "[]", "/: the lessons table is an object {\"lessons\": [...]} with a lesson a row"},
        BadTable{"NoLessons", "{\"lessons\": []}", "/lessons: names no lesson"},
        BadTable{"UnknownField", "{\"lessons\": [{" + std::string(kRow) + "}], \"extra\": 1}",
                 "/extra: is not a field of the lessons table"},
        BadTable{"RowNotAnObject", "{\"lessons\": [\"abc\"]}",
                 "/lessons/0: a lesson is an object {id, scene, name, kind, items, rounds}"},
        BadTable{"MissingScene",
                 R"({"lessons": [{"id": "abc", "name": "Letters", "kind": "alphabet", "items": "letters"}]})",
                 "/lessons/0/scene: must be a text that is not empty"},
        BadTable{
            "IdWithCapitals",
            R"({"lessons": [{"id": "ABC", "scene": "ABC Level", "name": "Letters", "kind": "alphabet", "items": "letters"}]})",
            "/lessons/0/id: must be lower-case letters, digits and dashes (at most 32)"},
        BadTable{
            "UnknownKind",
            R"({"lessons": [{"id": "abc", "scene": "ABC Level", "name": "Letters", "kind": "letters", "items": "letters"}]})",
            "/lessons/0/kind: must be one of alphabet, numbers, middle-zoom"},
        BadTable{"UnknownRound", "{\"lessons\": [{" + std::string(kRow) + ", \"rounds\": [\"find\", \"race\"]}]}",
                 "/lessons/0/rounds/1: is not a round of the game (\"find\", \"match\" or \"count\")"},
        BadTable{"UnknownRowField", "{\"lessons\": [{" + std::string(kRow) + ", \"colour\": \"red\"}]}",
                 "/lessons/0/colour: is not a field of a lesson"},
        BadTable{"SameIdTwice",
                 "{\"lessons\": [{" + std::string(kRow) +
                     R"(}, {"id": "abc", "scene": "Other level", "name": "Other", "kind": "alphabet", "items": "x"}]})",
                 "/lessons/1/id: \"abc\" names two lessons"},
        BadTable{"SameSceneTwice",
                 "{\"lessons\": [{" + std::string(kRow) +
                     R"(}, {"id": "abd", "scene": "ABC Level", "name": "Other", "kind": "alphabet", "items": "x"}]})",
                 "/lessons/1/scene: 'ABC Level' is two lessons"}),
    [](const auto& info) { return std::string(info.param.what); });

// A content folder of the lesson fixtures: the menu, the alphabet, shapes and colours.
class TableContent {
public:
    // Works only inside a running test, because the folder takes its name from the current one.
    TableContent() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process id keep apart tests that run at the same time in
        // separate processes.
        dir_ = fs::temp_directory_path() / ("lltable-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        // Clears what an earlier run with the same process id may have left, so that the folder
        // holds just the files copied below.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "scenes");
        // The numbers scene is not copied, so a table of three lessons is complete for this
        // folder.
        for (const char* f : {"menu.json", "abc.json", "shapes.json", "colors.json"})
            fs::copy_file(fs::path(LL_FIXTURES) / "lessons" / f, dir_ / "scenes" / f);
    }
    ~TableContent() {
        // The overload with an error code does not throw; an exception leaving a destructor would
        // end the whole test program.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Replaces the whole table; the caller puts the commas between rows. The temporary stream is
    // closed at the end of the statement, so a check that follows reads the complete file.
    void table(const std::string& rows) const {
        std::ofstream(dir_ / "lessons.json", std::ios::binary) << "{\"lessons\": [" << rows << "]}";
    }
    CliRun check() const { return cli({"check", "--content", dir_.string()}); }
    const fs::path& dir() const { return dir_; }

private:
    fs::path dir_;
};

// One table row, with the id doing duty as name and items too, since these tests do not look at
// those. Nothing is escaped, so the arguments must not contain quotes or backslashes.
std::string row(const std::string& id, const std::string& scene, const std::string& kind) {
    return R"({"id": ")" + id + R"(", "scene": ")" + scene + R"(", "name": ")" + id + R"(", "kind": ")" + kind +
           R"(", "items": ")" + id + R"("})";
}

// Begins with a table that fits the folder and passes. Each later failure can then be put down to
// the one change its table makes.
TEST(LessonTable, CheckHoldsTheContentToItsTable) {
    const std::string abc = row("abc", "ABC Level", "alphabet"), shapes = row("shapes", "Shapes level", "middle-zoom"),
                      colors = row("colors", "Colors level", "middle-zoom");
    TableContent content;
    content.table(abc + "," + shapes + "," + colors);
    CliRun fine = content.check();
    EXPECT_EQ(fine.code, 0) << fine.out << fine.err;

    struct Case {
        std::string rows;
        std::string fault;
    };
    // In turn: a lesson given the wrong kind, a lesson whose scene has no file, a scene with a
    // controller that the table omits, and a row that is itself invalid. The last shows that the
    // parser's own faults reach the output of check too.
    const Case cases[] = {
        {abc + "," + row("shapes", "Shapes level", "alphabet") + "," + colors,
         "lessons.json: /lessons/1/scene: 'Shapes level' holds a lesson controller of the middle-zoom kind; the "
         "table gives it the alphabet kind"},
        {abc + "," + shapes + "," + colors + "," + row("fruit", "Fruit level", "middle-zoom"),
         "lessons.json: /lessons/3/scene: no scene file of the content is 'Fruit level'"},
        {abc + "," + shapes,
         "lessons.json: /lessons: 'Colors level' holds a lesson controller but is not a lesson of the table: the "
         "menu, the game's record and the parents' page would not know it"},
        {"{\"id\": 7}", "lessons.json: /lessons/0/id: must be a text that is not empty"},
    };
    // A table that is not a file it can read is a fault too, never a wait (a FIFO) or a silence.
    fs::remove(content.dir() / "lessons.json");
    // A folder under the table's name exists but cannot be read as a file, which tells this case
    // apart from a table that is missing.
    fs::create_directory(content.dir() / "lessons.json");
    CliRun folder = content.check();
    EXPECT_EQ(folder.code, 1);
    EXPECT_NE(folder.out.find("lessons.json: (file): is not a regular file"), std::string::npos) << folder.out;
    // The folder has to go before the loop, or table() could not open its file for writing. It is
    // empty, so a plain remove is enough.
    fs::remove(content.dir() / "lessons.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        content.table(c.rows);
        CliRun r = content.check();
        EXPECT_EQ(r.code, 1);
        // The added line break ties the match to the end of a line, so a message with more text
        // after the expected one fails. What stands before it on the line is left open.
        EXPECT_NE(r.out.find(c.fault + "\n"), std::string::npos) << r.out;
    }
}

}  // namespace
}  // namespace ll
