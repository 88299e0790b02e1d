/*
 * Feeds script text to parseScript and checks the Script it returns, which holds a list of events
 * and a list of errors. A good line must give one event with its time, its input and an origin of
 * the form name:line. A bad line must give one message under the same prefix and no event. Two
 * tables cover single lines, and the remaining tests cover what needs several lines: numbering,
 * time order and going on after a fault.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Script.h"

namespace ll {
namespace {

// One line that must parse, with the event expected from it; target is empty for back, which names
// no object.
struct Accepted {
    const char* text;
    double time;
    InputEvent::Kind kind;
    const char* target;
};

TEST(Script, ReadsEveryKindOfLine) {
    // Each row is parsed as a script of its own, so the times need not rise from row to row. A #
    // after a space starts a comment, while the one inside Button#2 belongs to the name. Blanks
    // around a target go but those within it stay, and 86400 itself is still allowed.
    const Accepted cases[] = {
        {"at 0 tap Play", 0.0, InputEvent::Kind::Tap, "Play"},
        {"at 1.25 tap Canvas/ABC", 1.25, InputEvent::Kind::Tap, "Canvas/ABC"},
        {"at 2 tap Big Red Button", 2.0, InputEvent::Kind::Tap, "Big Red Button"},
        {"  at\t3   tap   Two  Spaces  ", 3.0, InputEvent::Kind::Tap, "Two  Spaces"},
        {"at 4 tap Button#2", 4.0, InputEvent::Kind::Tap, "Button#2"},
        {"at 5 tap Play # the comment goes", 5.0, InputEvent::Kind::Tap, "Play"},
        {"at 6 back", 6.0, InputEvent::Kind::Back, ""},
        {"at 7 back   # and here", 7.0, InputEvent::Kind::Back, ""},
        {"at 1e1 back", 10.0, InputEvent::Kind::Back, ""},
        {"at 86400 back", 86400.0, InputEvent::Kind::Back, ""},
        {"at 8 tap Play\r", 8.0, InputEvent::Kind::Tap, "Play"},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.text);
        Script s = parseScript(c.text, "s.txt");
        // The streamed message is evaluated only when the assertion fails, so front() is never
        // called on an empty list. The size check that follows guards events[0] in the same way.
        ASSERT_TRUE(s.errors.empty()) << s.errors.front();
        ASSERT_EQ(s.events.size(), 1u);
        EXPECT_EQ(s.events[0].time, c.time);
        EXPECT_EQ(s.events[0].input.kind, c.kind);
        EXPECT_EQ(s.events[0].input.target, c.target);
        EXPECT_EQ(s.events[0].input.origin, "s.txt:1");
    }
}

TEST(Script, TapAtAndMoveCarryTheirPoint) {
    // The second point lies outside the stage and is still accepted, as the parser sets no such
    // bounds. All the coordinates are exact in a float, which is why plain equality works.
    Script s = parseScript("at 1 tap-at -12.5 300\nat 2 move 1400 -60  # off the stage\n", "s.txt");
    ASSERT_TRUE(s.errors.empty()) << s.errors.front();
    ASSERT_EQ(s.events.size(), 2u);
    EXPECT_EQ(s.events[0].input.kind, InputEvent::Kind::TapAt);
    EXPECT_EQ(s.events[0].input.x, -12.5f);
    EXPECT_EQ(s.events[0].input.y, 300.0f);
    EXPECT_EQ(s.events[1].input.kind, InputEvent::Kind::Move);
    EXPECT_EQ(s.events[1].input.x, 1400.0f);
    EXPECT_EQ(s.events[1].input.y, -60.0f);
    EXPECT_EQ(s.events[1].input.origin, "s.txt:2");
}

TEST(Script, DragCarriesItsPathAndSeconds) {
    // Seven numbers make three points and a time: the first pair becomes x and y, the last number
    // becomes seconds, and the four between them become the path.
    Script s = parseScript("at 1 drag 100 200  300 -40.5 500 200 1.5  # a V\n", "s.txt");
    ASSERT_TRUE(s.errors.empty()) << s.errors.front();
    ASSERT_EQ(s.events.size(), 1u);
    const InputEvent& e = s.events[0].input;
    EXPECT_EQ(e.kind, InputEvent::Kind::Drag);
    EXPECT_EQ(e.x, 100.0f);
    EXPECT_EQ(e.y, 200.0f);
    // The path leaves out the starting point. The outer parentheses keep the preprocessor from
    // splitting the macro's arguments at the commas inside the braces.
    EXPECT_EQ(e.path, (std::vector<float>{300.0f, -40.5f, 500.0f, 200.0f}));
    EXPECT_EQ(e.seconds, 1.5);
}

TEST(Script, HoldCarriesItsTargetAndSeconds) {
    // The last word is the time and everything before it is the target, so a target may hold
    // spaces. The blank and tab before 0.5 are dropped, the two blanks inside the name are not.
    Script s = parseScript("at 1 hold Main Menu/Parents 3\nat 5 hold  Two  Words \t 0.5  # held\n", "s.txt");
    ASSERT_TRUE(s.errors.empty()) << s.errors.front();
    ASSERT_EQ(s.events.size(), 2u);
    EXPECT_EQ(s.events[0].input.kind, InputEvent::Kind::Hold);
    EXPECT_EQ(s.events[0].input.target, "Main Menu/Parents");
    EXPECT_EQ(s.events[0].input.seconds, 3.0);
    EXPECT_EQ(s.events[1].input.target, "Two  Words");
    EXPECT_EQ(s.events[1].input.seconds, 0.5);
}

TEST(Script, KeepsLineNumbersAcrossCommentsAndBlankLines) {
    Script s =
        parseScript("\xEF\xBB\xBF# a script\r\n\r\nat 0.5 tap A\r\n   \n# more\nat 0.5 back\nat 2 tap B", "x.txt");
    ASSERT_TRUE(s.errors.empty()) << s.errors.front();
    ASSERT_EQ(s.events.size(), 3u);
    EXPECT_EQ(s.events[0].input.origin, "x.txt:3");
    EXPECT_EQ(s.events[1].input.origin, "x.txt:6");
    EXPECT_EQ(s.events[1].time, 0.5);  // equal times are fine: delivered in one frame, in order
    EXPECT_EQ(s.events[2].line, 7);
    EXPECT_TRUE(parseScript("", "e.txt").events.empty());
    EXPECT_TRUE(parseScript("# nothing\n\n", "e.txt").errors.empty());
}

// A faulty line and its message, without the file and line prefix that the test adds.
struct Rejected {
    const char* line;
    const char* message;
};

TEST(Script, NamesTheLineAndTheFaultOfEveryBadLine) {
    // Times are read strictly: a unit, a plus sign, hexadecimal, nan, inf and values too large for
    // a double are all refused. -0 counts as negative by its sign, though it compares equal to 0.
    // A drag of 10 20 30 has a time but one point, and 10 20 30 40 has two points but no time, so
    // both get the same message.
    const Rejected cases[] = {
        {"tap Play",
         "expected 'at SECONDS tap TARGET', 'at SECONDS tap-at X Y', 'at SECONDS hold TARGET SECONDS', 'at SECONDS move X Y', 'at SECONDS drag X1 Y1 X2 Y2 ... SECONDS' or 'at SECONDS back', found 'tap'"},
        {"At 1 tap Play",
         "expected 'at SECONDS tap TARGET', 'at SECONDS tap-at X Y', 'at SECONDS hold TARGET SECONDS', 'at SECONDS move X Y', 'at SECONDS drag X1 Y1 X2 Y2 ... SECONDS' or 'at SECONDS back', found 'At'"},
        {"at", "'at' needs a time in seconds"},
        {"at soon tap Play", "'soon' is not a time in seconds"},
        {"at 1s tap Play", "'1s' is not a time in seconds"},
        {"at nan tap Play", "'nan' is not a time in seconds"},
        {"at inf back", "'inf' is not a time in seconds"},
        {"at 1e999 back", "'1e999' is not a time in seconds"},
        {"at 0x10 back", "'0x10' is not a time in seconds"},
        {"at +1 back", "'+1' is not a time in seconds"},
        {"at -1 tap Play", "the time -1 is negative"},
        {"at -0 back", "the time -0 is negative"},
        {"at 86400.5 back", "the time 86400.5 is beyond the limit of 86400 seconds"},
        {"at 1",
         "the time needs an input after it: tap TARGET, tap-at X Y, hold TARGET SECONDS, move X Y, drag X1 Y1 X2 Y2 ... SECONDS or back"},
        {"at 1 # tap Play",
         "the time needs an input after it: tap TARGET, tap-at X Y, hold TARGET SECONDS, move X Y, drag X1 Y1 X2 Y2 ... SECONDS or back"},
        {"at 1 tap", "'tap' needs a TARGET: an object path or a unique object name"},
        {"at 1 tap   # nothing", "'tap' needs a TARGET: an object path or a unique object name"},
        {"at 1 drag 10 20 30", "'drag' needs two points or more and the SECONDS it takes: X1 Y1 X2 Y2 ... SECONDS"},
        {"at 1 drag 10 20 30 40", "'drag' needs two points or more and the SECONDS it takes: X1 Y1 X2 Y2 ... SECONDS"},
        {"at 1 drag 10 20 x 40 1", "'x' is not a coordinate"},
        {"at 1 drag 10 20 30 40 0", "'0' is not the time a drag takes: seconds above 0, at most 86400"},
        {"at 1 press Play", "unknown input 'press' (expected tap, tap-at, hold, move, drag or back)"},
        {"at 1 back now", "'back' takes nothing more, found 'now'"},
        {"at 1 tap-at 10", "'tap-at' needs a point: X Y"},
        {"at 1 tap-at ten 20", "'ten' is not a coordinate"},
        {"at 1 tap-at 10 nan", "'nan' is not a coordinate"},
        {"at 1 tap-at -12.5 3e+64", "'3e+64' is not a coordinate"},
        {"at 1 tap-at 1 2 3", "'tap-at X Y' takes nothing more, found '3'"},
        {"at 1 move", "'move' needs a point: X Y"},
        {"at 1 move 10 up", "'up' is not a coordinate"},
        {"at 1 move 1 2 Parents", "'move X Y' takes nothing more, found 'Parents'"},
        {"at 1 tap Pl\x01y", "the line holds a control character"},
        {"at 1 hold Parents", "'hold' needs a TARGET and the SECONDS it is held"},
        {"at 1 hold 3", "'hold' needs a TARGET and the SECONDS it is held"},
        {"at 1 hold", "'hold' needs a TARGET and the SECONDS it is held"},
        {"at 1 hold Parents 0", "'0' is not a time held: seconds above 0, at most 86400"},
        {"at 1 hold Parents -2", "'-2' is not a time held: seconds above 0, at most 86400"},
        {"at 1 hold Parents 1e6", "'1e6' is not a time held: seconds above 0, at most 86400"},
    };
    for (const Rejected& c : cases) {
        SCOPED_TRACE(c.line);
        // The comment line in front moves the tested line to 2, so a number fixed at 1 would be
        // noticed.
        Script s = parseScript(std::string("# header\n") + c.line + "\n", "bad.txt");
        ASSERT_EQ(s.errors.size(), 1u);
        EXPECT_EQ(s.errors[0], std::string("bad.txt:2: ") + c.message);
        EXPECT_TRUE(s.events.empty());
    }
}

TEST(Script, RefusesTimesThatGoBackAndReportsEveryFault) {
    Script s = parseScript("at 2 tap A\nat 1 tap B\nat 3 jump\nat 2.5 back\n", "order.txt");
    ASSERT_EQ(s.errors.size(), 2u);
    EXPECT_EQ(s.errors[0], "order.txt:2: the time 1 is earlier than the time of line 1; inputs go in time order");
    EXPECT_EQ(s.errors[1], "order.txt:3: unknown input 'jump' (expected tap, tap-at, hold, move, drag or back)");
    // A faulty line does not move the clock: line 4 is compared with line 1.
    ASSERT_EQ(s.events.size(), 2u);
    EXPECT_EQ(s.events[1].line, 4);
}

}  // namespace
}  // namespace ll
