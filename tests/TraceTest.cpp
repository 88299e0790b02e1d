// The trace's bytes: one JSON object per line, keys t, frame, ev, then the event's fields; t with
// three decimals; numbers in their shortest form; texts escaped.

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

#include "host/Button.h"
#include "host/Trace.h"
#include "support/TestWorld.h"

namespace ll {
namespace {

using test::TestWorld;

// One row pairs a call on the trace with the whole line that call must write, so a change of key
// order, spacing or number form fails the row.
struct EventCase {
    const char* name;
    std::function<void(Trace&, Object&)> emit;
    const char* line;
};
// GoogleTest finds this function by its name and argument type and prints the expected line when
// it shows a parameter; without it the struct would appear as raw bytes.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.line; }

class TraceEvent : public ::testing::TestWithParam<EventCase> {};

TEST_P(TraceEvent, HasItsKeysInOrder) {
    TestWorld t;
    t.addScene("S", R"({"scene": "S", "objects": [{"name": "Root", "children": [{"name": "Kid \"q\"\\"}]}]})");
    t.start("S");
    // Starting the scene writes its own load and scene lines. They are dropped here so that the
    // size check below counts the lines of the one event under test.
    t.trace.clear();
    Trace& trace = t.world.trace();
    // 61.25 has an exact binary form, so 61.250 involves no rounding, and 3675 is the frame that
    // goes with it at sixty a second (61.25 * 60).
    trace.setClock(61.25, 3675);
    GetParam().emit(trace, t.object("Root/Kid \"q\"\\"));
    // This stops the test when nothing was written, since reading element 0 of an empty list would
    // be undefined.
    ASSERT_EQ(t.trace.size(), 1u);
    EXPECT_EQ(t.trace[0], GetParam().line);
}

// The call is pasted after "tr." inside a lambda, so it may name o, the object. The cast to void
// quiets the unused warning for calls such as back() that take no object. Commas do not split the
// arguments: those of a call sit inside its parentheses, and a raw string is a single token.
#define EV(name, call, line)           \
    EventCase {                        \
        name,                          \
            [](Trace& tr, Object& o) { \
                (void)o;               \
                tr.call;               \
            },                         \
            line                       \
    }

// Each row's name becomes the end of its test's name, so names must be unique and hold no spaces.
// The answer rows show that the level key appears when a fourth argument is given and is left out
// otherwise.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TraceEvent,
    ::testing::Values(
        EV("scene", scene("ABC Level"), R"({"t":61.250,"frame":3675,"ev":"scene","name":"ABC Level"})"),
        EV("loadNow", load("Main Menu", false),
           R"({"t":61.250,"frame":3675,"ev":"load","name":"Main Menu","mode":"now"})"),
        EV("loadBackground", load("123 level", true),
           R"({"t":61.250,"frame":3675,"ev":"load","name":"123 level","mode":"background"})"),
        EV("tapOk", tap(o, true), R"({"t":61.250,"frame":3675,"ev":"tap","obj":"Root/Kid \"q\"\\","ok":true})"),
        EV("tapIgnored", tap(o, false), R"({"t":61.250,"frame":3675,"ev":"tap","obj":"Root/Kid \"q\"\\","ok":false})"),
        EV("back", back(), R"({"t":61.250,"frame":3675,"ev":"back"})"),
        EV("play", play(o, "ZoomIn5050"),
           R"({"t":61.250,"frame":3675,"ev":"play","obj":"Root/Kid \"q\"\\","state":"ZoomIn5050"})"),
        EV("transition", transition(o, "A -> B"),
           R"({"t":61.250,"frame":3675,"ev":"transition","obj":"Root/Kid \"q\"\\","name":"A -> B"})"),
        EV("enter", enter(o, "B"), R"({"t":61.250,"frame":3675,"ev":"enter","obj":"Root/Kid \"q\"\\","state":"B"})"),
        EV("audio", audio(o, "a-song", true, "enabled"),
           R"({"t":61.250,"frame":3675,"ev":"audio","obj":"Root/Kid \"q\"\\","clip":"a-song","playing":true,"why":"enabled"})"),
        EV("audioEnded", audio(o, "a-song", false, "ended"),
           R"({"t":61.250,"frame":3675,"ev":"audio","obj":"Root/Kid \"q\"\\","clip":"a-song","playing":false,"why":"ended"})"),
        EV("volume", volume(o, 0.1f),
           R"({"t":61.250,"frame":3675,"ev":"volume","obj":"Root/Kid \"q\"\\","value":0.1})"),
        EV("button", flag("button", o, false),
           R"({"t":61.250,"frame":3675,"ev":"button","obj":"Root/Kid \"q\"\\","enabled":false})"),
        EV("image", flag("image", o, true),
           R"({"t":61.250,"frame":3675,"ev":"image","obj":"Root/Kid \"q\"\\","enabled":true})"),
        EV("scale", scale(o, Vec3{1.5f, 0.0f, -2.0f}),
           R"({"t":61.250,"frame":3675,"ev":"scale","obj":"Root/Kid \"q\"\\","value":[1.5,0,-2]})"),
        EV("destroy", destroy(o), R"({"t":61.250,"frame":3675,"ev":"destroy","obj":"Root/Kid \"q\"\\"})"),
        EV("ask", ask(o, "find", 3),
           R"({"t":61.250,"frame":3675,"ev":"ask","item":"Root/Kid \"q\"\\","round":"find","choices":3})"),
        EV("answerRight", answer(o, "match", true),
           R"({"t":61.250,"frame":3675,"ev":"answer","item":"Root/Kid \"q\"\\","round":"match","right":true})"),
        EV("answerWrong", answer(o, "count", false),
           R"({"t":61.250,"frame":3675,"ev":"answer","item":"Root/Kid \"q\"\\","round":"count","right":false})"),
        EV("answerMovingTheLevel", answer(o, "find", true, 2),
           R"({"t":61.250,"frame":3675,"ev":"answer","item":"Root/Kid \"q\"\\","round":"find","right":true,"level":2})"),
        EV("count", count(o, 7), R"({"t":61.250,"frame":3675,"ev":"count","item":"Root/Kid \"q\"\\","n":7})"),
        EV("hint", hint(o, "shown"),
           R"({"t":61.250,"frame":3675,"ev":"hint","item":"Root/Kid \"q\"\\","kind":"shown"})"),
        EV("quit", quit(), R"({"t":61.250,"frame":3675,"ev":"quit"})")),
    [](const auto& info) { return std::string(info.param.name); });
#undef EV

// The time is rounded to the nearest thousandth, not cut: 1/60 is 0.01666..., which gives 0.017,
// while 59/60 is 0.98333..., which gives 0.983. Whole seconds keep their three zeros.
TEST(Trace, TimeHasThreeDecimals) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "0.000"}, {1.0 / 60.0, "0.017"},  {2.0 / 60.0, "0.033"},      {0.5, "0.500"},
        {2.5, "2.500"}, {59.0 / 60.0, "0.983"}, {7199.0 / 60.0, "119.983"}, {3600.0, "3600.000"}};
    for (const auto& [time, text] : cases) {
        std::string line;
        Trace trace;
        // The sink receives a view, which owns no characters, so the text is copied into a string
        // that is still there when the check runs.
        trace.setSink([&](std::string_view l) { line = l; });
        trace.setClock(time, 7);
        trace.back();
        EXPECT_EQ(line, "{\"t\":" + text + ",\"frame\":7,\"ev\":\"back\"}") << time;
    }
}

// The digits are those needed to get the same float back: 0.1f is not exactly a tenth but prints
// as 0.1, while a third needs eight digits. Negative zero loses its sign, and very small or very
// large values take an exponent without a plus sign.
TEST(Trace, NumbersAreTheShortestTextThatReadsBack) {
    const std::vector<std::pair<float, std::string>> cases = {
        {0.0f, "0"},     {-0.0f, "0"},      {1.0f, "1"},           {0.1f, "0.1"},
        {0.3f, "0.3"},   {0.25f, "0.25"},   {1.5f, "1.5"},         {-2.5f, "-2.5"},
        {100.0f, "100"}, {0.001f, "0.001"}, {123.456f, "123.456"}, {16777216.0f, "16777216"},
        {1e-8f, "1e-8"}, {3e21f, "3e21"},   {0.7f, "0.7"},         {1.0f / 3.0f, "0.33333334"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(Trace::number(value), text) << text;
}

TEST(Trace, TextsAreEscaped) {
    EXPECT_EQ(Trace::quoted("plain"), "\"plain\"");
    EXPECT_EQ(Trace::quoted("a\"b\\c"), R"("a\"b\\c")");
    EXPECT_EQ(Trace::quoted("\n\r\t"), R"("\n\r\t")");
    EXPECT_EQ(Trace::quoted(std::string("\x01\x1f", 2)), R"("\u0001\u001f")");
    EXPECT_EQ(Trace::quoted("Zoë"), "\"Zoë\"");
}

TEST(Trace, CostsNothingAndSaysNothingWhenOff) {
    Trace trace;
    EXPECT_FALSE(trace.on());
    trace.back();  // no sink: returns at once
    int lines = 0;
    trace.setSink([&](std::string_view) { ++lines; });
    EXPECT_TRUE(trace.on());
    trace.back();
    EXPECT_EQ(lines, 1);
}

// Setters are called with the present value as well as a new one, and a repeat must leave no line.
// Button and scale also start with the value they already have, true and {1, 1, 1}, which shows
// that the first call is compared too.
TEST(Trace, FlagsAndScalesAreTracedOnlyWhenTheyChange) {
    TestWorld t;
    t.addScene("S",
               R"({"scene": "S", "objects": [{"name": "B", "components": [{"type": "Button"}, {"type": "Image"}]}]})");
    t.start("S");
    Object& b = t.object("B");
    b.get<Button>()->setEnabled(true);
    b.get<Button>()->setEnabled(false);
    b.get<Button>()->setEnabled(false);
    b.get<Image>()->setEnabled(false);
    b.get<Image>()->setEnabled(false);
    b.setScale({1, 1, 1});
    b.setScale({0, 0, 0});
    b.setScale({0, 0, 0});
    // The first two lines come from starting the scene. Seven setter calls then add three lines,
    // one for each real change, all at frame 0 because the test steps no frame in between.
    EXPECT_EQ(t.trace, (std::vector<std::string>{R"({"t":0.000,"frame":0,"ev":"load","name":"S","mode":"now"})",
                                                 R"({"t":0.000,"frame":0,"ev":"scene","name":"S"})",
                                                 R"({"t":0.000,"frame":0,"ev":"button","obj":"B","enabled":false})",
                                                 R"({"t":0.000,"frame":0,"ev":"image","obj":"B","enabled":false})",
                                                 R"({"t":0.000,"frame":0,"ev":"scale","obj":"B","value":[0,0,0]})"}));
}

}  // namespace
}  // namespace ll
