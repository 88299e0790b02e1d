// Trace it on the bundled ABC and Numbers lessons: every item traced from its own strokes, the
// wrong ways that must fill nothing, and the ways out while a finger is on the board.

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/TraceIt.h"
#include "render/HitTest.h"
#include "support/BundledWorld.h"

namespace ll::test {
namespace {

const std::string kCanvas = "Lesson/Level/Canvas";
const std::string kTrace = kCanvas + "/Trace";

using Path = std::vector<TracePoint>;

class TraceWorld : public BundledWorld {
public:
    TraceWorld() {
        installHitTest(world);
        world.trace().setSink([this](std::string_view line) { lines.emplace_back(line); });
    }

    TraceIt& tracing() { return component<TraceIt>(kTrace); }

    // The lesson's close-up of `item` played to its end, then the pencil.
    void openOn(const std::string& scene, const std::string& item) {
        start(scene);
        tap(kCanvas + "/Models/" + item);
        ASSERT_TRUE(runUntil([&] { return tracing().pencilShown(); }, 30.0)) << item << ": no pencil";
        tap(kCanvas + "/Pencil");
        ASSERT_TRUE(tracing().open()) << item;
    }

    // A finger drawn through the points at 500 units a second, and the frame after it lifts.
    void drag(const Path& points) {
        ASSERT_GE(points.size(), 2u);
        InputEvent e{InputEvent::Kind::Drag, {}, points[0].x, points[0].y, "test"};
        float length = 0.0f;
        for (std::size_t i = 1; i < points.size(); ++i) {
            e.path.push_back(points[i].x);
            e.path.push_back(points[i].y);
            length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
        }
        e.seconds = std::max(0.1, static_cast<double>(length) / 500.0);
        const double end = world.time() + e.seconds;
        world.queueInput(std::move(e));
        while (world.time() < end + 0.05) world.step();
    }

    // Waits out the sparkle of a glyph filled, into the next one.
    void nextGlyph() {
        runUntil([&] { return tracing().phase() != TraceIt::Phase::Sparkle; }, 3.0);
    }

    int count(std::string_view ev) const {
        int n = 0;
        for (const std::string& l : lines) n += l.find("\"ev\":\"" + std::string(ev) + "\"") != std::string::npos;
        return n;
    }

    std::vector<std::string> lines;
};

// A stroke's polyline as a finger follows it: a point every 8 units, each pushed across the
// stroke by up to `jitter` (a fixed wobble, the same on every run) and `side` to one side.
Path along(const Path& stroke, float jitter, float side = 0.0f) {
    Path out;
    const float length = polylineLength(stroke);
    int k = 0;
    for (float at = 0.0f;; at = std::min(length, at + 8.0f), ++k) {
        const TracePoint p = pointAlong(stroke, at);
        const TracePoint q = pointAlong(stroke, std::min(length, at + 4.0f));
        const TracePoint r = pointAlong(stroke, std::max(0.0f, at - 4.0f));
        float nx = -(q.y - r.y), ny = q.x - r.x;
        const float n = std::hypot(nx, ny);
        if (n > 0.0f) nx /= n, ny /= n;
        const float push = side + jitter * std::sin(static_cast<float>(k) * 1.7f);
        out.push_back({p.x + nx * push, p.y + ny * push});
        if (at >= length) break;
    }
    if (out.size() == 1) out.push_back(out.front());
    return out;
}

struct Item {
    const char* scene;
    const char* item;
};

std::vector<Item> everyItem() {
    std::vector<Item> items;
    static const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static std::vector<std::string> names;
    if (names.empty()) {
        for (char c : letters) names.emplace_back(1, c);
        for (int n = 1; n <= 10; ++n) names.push_back(std::to_string(n));
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        items.push_back({i < 26 ? "ABC Level" : "123 level", names[i].c_str()});
    return items;
}

class EveryItem : public ::testing::TestWithParam<Item> {};

TEST_P(EveryItem, TracedFromItsOwnStrokesWithAWobbleItIsFilledSaidAndKept) {
    TraceWorld w;
    w.openOn(GetParam().scene, GetParam().item);
    TraceIt& t = w.tracing();
    std::size_t glyphs = 0;
    int filledBefore = 0;
    while (t.phase() == TraceIt::Phase::Tracing && glyphs < 3) {
        const TraceGlyph& glyph = *t.currentGlyph();
        for (std::size_t k = 0; k < glyph.strokes().size(); ++k) {
            w.drag(along(glyph.strokes()[k], 0.45f * t.tolerance()));
            ASSERT_EQ(t.filled(), filledBefore + static_cast<int>(k) + 1)
                << "glyph " << glyphs << ": stroke " << k + 1 << " did not fill; painted " << t.painted() << " of "
                << t.strokeLength();
        }
        filledBefore = t.filled();
        ++glyphs;
        w.nextGlyph();
    }
    EXPECT_EQ(t.phase(), TraceIt::Phase::Done);
    EXPECT_EQ(t.filled(), t.strokes());
    EXPECT_EQ(glyphs, std::string(GetParam().scene) == "ABC Level" ? 2u : 1u);
    EXPECT_EQ(w.count("stroke"), t.strokes());
    EXPECT_EQ(w.count("traced"), 1);
    // Each glyph done sparkles from the start of its burst.
    const auto bursts = std::count_if(w.lines.begin(), w.lines.end(), [](const std::string& l) {
        return l.find("\"ev\":\"play\",\"obj\":\"Lesson/Level/Canvas/Trace/Board/Sparkle\",\"state\":\"Burst\"") !=
               std::string::npos;
    });
    EXPECT_EQ(bursts, static_cast<long>(glyphs));
    const LessonProgress& record = w.settings.played().at(GetParam().scene);
    EXPECT_EQ(record.traced.at(GetParam().item), 1);
    // The item's voice says it (a letter its own clip, "A! A is for apple."; a numeral its voice,
    // "Three! Three balloons."), and no error came.
    EXPECT_NE(w.lines.back().find("\"ev\":\"audio\""), std::string::npos) << w.lines.back();
    EXPECT_NE(w.lines.back().find("\"playing\":true"), std::string::npos) << w.lines.back();
    if (std::isalpha(GetParam().item[0])) {
        EXPECT_NE(w.lines.back().find("Trace/Board/" + std::string(GetParam().item) + "/Voice"), std::string::npos)
            << w.lines.back();
    }
    EXPECT_TRUE(w.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(BundledLessons, EveryItem, ::testing::ValuesIn(everyItem()), [](const auto& info) {
    return std::string(info.param.item == std::string("10") ? "Ten" : "") +
           (std::isdigit(info.param.item[0]) ? "N" : "") + info.param.item;
});

// The wrong ways to trace: each glyph of a few items, every stroke in it drawn that way.
struct WrongWay {
    const char* name;
    std::function<std::vector<Path>(const TraceGlyph&, float tolerance)> paths;
};

const WrongWay kWrongWays[] = {
    {"Reversed",
     [](const TraceGlyph& g, float tol) {
         std::vector<Path> out;
         for (const Path& s : g.strokes()) {
             Path p = along(s, 0.3f * tol);
             out.emplace_back(p.rbegin(), p.rend());
         }
         return out;
     }},
    {"OffToOneSide",
     [](const TraceGlyph& g, float tol) {
         std::vector<Path> out;
         for (const Path& s : g.strokes()) out.push_back(along(s, 0.0f, 1.6f * tol));
         return out;
     }},
    {"ScribbleAcross",
     [](const TraceGlyph&, float) {
         // Back and forth across the whole board, top to bottom.
         Path p;
         for (int row = 0; row < 14; ++row) {
             const float y = 170.0f + static_cast<float>(row) * 32.0f;
             p.push_back({row % 2 ? 980.0f : 300.0f, y});
             p.push_back({row % 2 ? 300.0f : 980.0f, y + 16.0f});
         }
         return std::vector<Path>{p};
     }},
    {"StrokesInTheWrongOrder",
     [](const TraceGlyph& g, float tol) {
         std::vector<Path> out;
         for (auto s = g.strokes().rbegin(); s != g.strokes().rend(); ++s) out.push_back(along(*s, 0.3f * tol));
         return out;
     }},
};

class WrongWays : public ::testing::TestWithParam<std::tuple<WrongWay, Item>> {};

TEST_P(WrongWays, FillNothingAndNeverCompleteTheItem) {
    const auto& [way, item] = GetParam();
    TraceWorld w;
    w.openOn(item.scene, item.item);
    TraceIt& t = w.tracing();
    const TraceGlyph& glyph = *t.currentGlyph();
    const bool order = std::string(way.name) == "StrokesInTheWrongOrder";
    if (order && glyph.strokes().size() < 2) GTEST_SKIP() << "a glyph of one stroke has no wrong order";
    for (const Path& p : way.paths(glyph, t.tolerance())) w.drag(p);
    if (order)
        // Only the first stroke, drawn last, may fill: nothing drawn before it did.
        EXPECT_LE(t.filled(), 1);
    else
        EXPECT_EQ(t.filled(), 0);
    EXPECT_EQ(t.glyph(), 0u);
    EXPECT_EQ(w.count("traced"), 0);
    // Nothing is painted beyond where the paint of the stroke due has come.
    t.forEachPaintedDot([&](TracePoint, std::size_t stroke, float along) {
        EXPECT_LE(stroke, t.stroke());
        if (stroke == t.stroke()) {
            EXPECT_LE(along, t.painted());
        }
    });
}

INSTANTIATE_TEST_SUITE_P(SomeItems, WrongWays,
                         ::testing::Combine(::testing::ValuesIn(kWrongWays),
                                            ::testing::Values(Item{"ABC Level", "A"}, Item{"ABC Level", "E"},
                                                              Item{"ABC Level", "O"}, Item{"ABC Level", "S"},
                                                              Item{"123 level", "4"}, Item{"123 level", "5"})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    (std::isdigit(std::get<1>(info.param).item[0]) ? "N" : "") +
                                    std::get<1>(info.param).item;
                         });

// A stroke of a few points cut in two: the first part, a lift, and the rest from where it stopped.
TEST(TraceIt, LiftingMidStrokeKeepsThePaintAndTheFingerGoesOnFromThere) {
    TraceWorld w;
    w.openOn("ABC Level", "L");
    TraceIt& t = w.tracing();
    const Path stroke = t.currentGlyph()->strokes()[0];
    const Path path = along(stroke, 0.0f);
    const Path first(path.begin(), path.begin() + static_cast<long>(path.size() / 2));
    w.drag(first);
    const float painted = t.painted();
    EXPECT_GT(painted, 0.3f * polylineLength(stroke));
    EXPECT_EQ(t.filled(), 0);
    EXPECT_FALSE(t.following());
    int dots = 0;
    t.forEachPaintedDot([&](TracePoint, std::size_t, float) { ++dots; });
    EXPECT_GT(dots, 0);
    // A while later the paint is still there; a finger down far from its end takes nothing up.
    w.runUntil([] { return false; }, 1.0);
    EXPECT_EQ(t.painted(), painted);
    w.drag({{1000.0f, 600.0f}, {1010.0f, 610.0f}});
    EXPECT_EQ(t.painted(), painted);
    const Path rest(path.begin() + static_cast<long>(path.size() / 2) - 1, path.end());
    w.drag(rest);
    EXPECT_EQ(t.filled(), 1);
    EXPECT_EQ(t.stroke(), 1u);
}

// The ways out while a finger is down on the board: each closes it in the frame it acts in.
struct WayOut {
    const char* name;
    std::function<void(TraceWorld&)> leave;
    bool staysInLesson;
};

const WayOut kWaysOut[] = {
    {"ZoomOut", [](TraceWorld& w) { w.tap(kCanvas + "/ZoomOut"); }, true},
    {"Home", [](TraceWorld& w) { w.tap(kCanvas + "/Back"); }, false},
    {"BackKey", [](TraceWorld& w) { w.back(); }, false},
};

class WaysOut : public ::testing::TestWithParam<WayOut> {};

TEST_P(WaysOut, LeaveTheBoardAtOnceEvenWithAFingerDown) {
    TraceWorld w;
    w.openOn("ABC Level", "T");
    TraceIt& t = w.tracing();
    const Path stroke = along(t.currentGlyph()->strokes()[0], 0.0f);
    // A finger down on the stroke's start and moving, not lifted.
    w.world.queueInput(
        {InputEvent::Kind::TapAt, {}, stroke[0].x, stroke[0].y, "test", std::numeric_limits<double>::infinity()});
    w.world.step();
    w.world.queueInput({InputEvent::Kind::Move, {}, stroke[3].x, stroke[3].y, "test"});
    w.world.step();
    ASSERT_TRUE(t.following());
    GetParam().leave(w);
    if (GetParam().staysInLesson) {
        EXPECT_FALSE(t.open());
        EXPECT_FALSE(objectAt(w.world, kTrace + "/Board").activeSelf());
        // The finger moving on paints nothing.
        w.world.queueInput({InputEvent::Kind::Move, {}, stroke[8].x, stroke[8].y, "test"});
        w.world.step();
        EXPECT_FALSE(t.open());
        ASSERT_TRUE(w.runUntil([&] { return !objectAt(w.world, kTrace).get<TraceIt>()->pencilShown(); }, 0.1));
    } else {
        EXPECT_TRUE(w.runUntil([&] { return w.world.sceneName() == "Main Menu"; }, 5.0));
    }
    EXPECT_TRUE(w.errors.empty());
    EXPECT_EQ(w.count("traced"), 0);
}

INSTANTIATE_TEST_SUITE_P(TraceIt, WaysOut, ::testing::ValuesIn(kWaysOut),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TraceIt, ATapElsewhereOnTheBoardOrTheLessonChangesNothing) {
    TraceWorld w;
    w.openOn("ABC Level", "A");
    TraceIt& t = w.tracing();
    const std::size_t lines = w.lines.size();
    for (const TracePoint p : {TracePoint{330.0f, 650.0f}, TracePoint{60.0f, 400.0f}, TracePoint{1220.0f, 600.0f}}) {
        w.world.queueInput({InputEvent::Kind::TapAt, {}, p.x, p.y, "test"});
        w.world.step();
    }
    w.runUntil([] { return false; }, 0.5);
    EXPECT_TRUE(t.open());
    EXPECT_EQ(t.painted(), 0.0f);
    EXPECT_EQ(t.filled(), 0);
    // At most the board's own button took a tap; no item zoomed, nothing played.
    for (std::size_t i = lines; i < w.lines.size(); ++i)
        EXPECT_NE(w.lines[i].find("Trace/Board/Card"), std::string::npos) << w.lines[i];
    // The stroke due still takes the finger.
    w.drag(along(t.currentGlyph()->strokes()[0], 0.0f));
    EXPECT_EQ(t.filled(), 1);
}

// What `check` holds each stroke to: on the ink, off its edge; a stroke pushed aside is not.
TEST(TraceGlyph, AStrokeHeldToItsGlyphAndOnePushedOffIt) {
    TraceWorld w;
    w.openOn("ABC Level", "I");
    const TraceGlyph& glyph = *w.tracing().currentGlyph();
    std::vector<Path> strokes = glyph.strokes();
    for (TracePoint& p : strokes[0]) p.x += 40.0f;  // the stem's width is some 70 units
    TraceGlyph moved(strokes, glyph.outline(), glyph.least());
    const float middle = polylineLength(strokes[0]) / 2.0f;
    EXPECT_FALSE(moved.inside({-1000.0f, -1000.0f}));
    const TracePoint on = pointAlong(glyph.strokes()[0], middle);
    EXPECT_TRUE(glyph.inside(on));
    EXPECT_GE(glyph.edgeDistance(on), glyph.least());
    EXPECT_FALSE(moved.inside(pointAlong(strokes[0], middle)));
}

// The outline as the scene writes it, a text of points "x,y x,y ...", read when first asked for;
// a text that does not read leaves no outline and says where it went wrong.
TEST(TraceGlyph, ReadsItsOutlineTextWhenFirstAskedAndTellsWhereItDoesNotRead) {
    const std::vector<Path> strokes{{{0, 0}, {10, 0}}};
    const TraceGlyph good(strokes, std::vector<std::string>{"0,0 10,0 10,-2.5", "1e1,5 -3,5"}, 1.0f);
    ASSERT_EQ(good.outline().size(), 2u);
    EXPECT_EQ(good.outline()[0].size(), 3u);
    EXPECT_EQ(good.outline()[0][2].y, -2.5f);
    EXPECT_EQ(good.outline()[1][0].x, 10.0f);
    EXPECT_TRUE(good.outlineFault().empty());
    struct Case {
        const char* text;
        const char* fault;
    };
    for (const Case& c : {Case{"0,0 1,1 2", "outline: line 2: point 3 is not x,y (two numbers and a comma)"},
                          Case{"0,0 1,x", "outline: line 2: point 2 is not x,y (two numbers and a comma)"},
                          Case{"0,0,1 1,1", "outline: line 2: point 1 is not x,y (two numbers and a comma)"},
                          Case{"   ", "outline: line 2: a polyline needs two points at least"}}) {
        const TraceGlyph bad(strokes, std::vector<std::string>{"0,0 1,0", c.text}, 1.0f);
        EXPECT_EQ(bad.outlineFault(), c.fault) << c.text;
        EXPECT_TRUE(bad.outline().empty()) << c.text;
    }
}

}  // namespace
}  // namespace ll::test
