#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "CairoRenderer.h"
#include "render/DrawList.h"
#include "support/TestWorld.h"

namespace ll {
namespace {

namespace fs = std::filesystem;

const fs::path kFont = fs::path(LL_CONTENT) / kAppFontFile;

// A red square; a half-transparent blue one; a half-transparent green one with a thick black
// outline; a big "I"; the apple picture; a bar turned upright.
constexpr const char* kFixture = R"({"scene": "Frame", "objects": [
  {"name": "Red", "transform": {"x": 200, "y": 200}, "components": [{"type": "Shape", "shape": "rectangle", "size": 200, "fill": "#ff0000"}]},
  {"name": "Blue", "transform": {"x": 600, "y": 200, "opacity": 0.5}, "components": [{"type": "Shape", "shape": "rectangle", "size": 200, "fill": "#0000ff"}]},
  {"name": "Ringed", "transform": {"x": 1000, "y": 200, "opacity": 0.5}, "components": [
    {"type": "Shape", "shape": "rectangle", "size": 200, "fill": "#00ff00", "outline": "#000000", "outlineWidth": 40}]},
  {"name": "Letter", "transform": {"x": 200, "y": 550}, "components": [{"type": "Text", "text": "I", "fontSize": 300, "fill": "#3d3551"}]},
  {"name": "Apple", "transform": {"x": 600, "y": 550}, "components": [{"type": "Picture", "file": "render/apple.png", "size": 200}]},
  {"name": "Bar", "transform": {"x": 1000, "y": 550, "rotation": 90}, "components": [{"type": "Shape", "shape": "rectangle", "size": [400, 20], "fill": "#ff00ff"}]}
]})";

int distance(Rgba p, Rgba q) {
    return std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
}

#define EXPECT_COLOUR(image, x, y, expected, tolerance)                                                              \
    do {                                                                                                             \
        const Rgba got_ = (image).at(x, y);                                                                          \
        EXPECT_LE(distance(got_, expected), tolerance)                                                               \
            << "pixel (" << (x) << ", " << (y) << ") is " << int(got_.r) << "," << int(got_.g) << "," << int(got_.b) \
            << "," << int(got_.a);                                                                                   \
    } while (0)

class CairoRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.addScene("Frame", kFixture);
        t.start("Frame");
        ASSERT_TRUE(t.errors.empty()) << t.errors.front();
        buildDrawList(t.world, list);
    }
    test::TestWorld t;
    DrawList list;
    CairoRenderer renderer{LL_FIXTURES, kFont};
};

Rgba over(Rgba top, float alpha, Rgba under) {
    auto mix = [alpha](int a, int b) { return static_cast<std::uint8_t>(std::lround(a * alpha + b * (1.0f - alpha))); };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), 255};
}

TEST_F(CairoRendererTest, DrawsShapesTextAndPicturesWhereTheDrawListPutsThem) {
    const RenderedImage image = renderer.render(list, 320, 180);  // a quarter of the stage, no bars
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 180);
    EXPECT_COLOUR(image, 50, 50, (Rgba{255, 0, 0, 255}), 2);
    EXPECT_COLOUR(image, 100, 10, kStageColour, 2);
    EXPECT_COLOUR(image, 150, 50, over({0, 0, 255, 255}, 0.5f, kStageColour), 3);
    // The outline fades with its fill, so its inner half shows black over the stage, not over green.
    EXPECT_COLOUR(image, 228, 50, over({0, 0, 0, 255}, 0.5f, kStageColour), 4);
    EXPECT_COLOUR(image, 250, 50, over({0, 255, 0, 255}, 0.5f, kStageColour), 3);
    // The letter's stem is on the object's position; the space beside it is clear.
    EXPECT_COLOUR(image, 50, 137, (Rgba{0x3d, 0x35, 0x51, 255}), 24);
    EXPECT_COLOUR(image, 25, 137, kStageColour, 2);
    const Rgba apple = image.at(150, 140);
    EXPECT_GT(apple.r, 200);
    EXPECT_LT(apple.g, 130);
    EXPECT_COLOUR(image, 250, 105, (Rgba{255, 0, 255, 255}), 2);  // the upright bar
    EXPECT_COLOUR(image, 275, 137, kStageColour, 2);              // where it would lie unturned
    EXPECT_TRUE(renderer.problems().empty());
}

// A ring shows the part its sweep says, clockwise from the top, and never fills its hole: a
// quarter covers the top right only, a whole one every side, none shows nothing.
struct RingCase {
    const char* name;
    float sweep;
    bool right, bottom, left;  // whether the ring shows there (the top shows whenever it is above 0)
};

class CairoRing : public ::testing::TestWithParam<RingCase> {};

TEST_P(CairoRing, ShowsItsSweepClockwiseFromTheTop) {
    test::TestWorld t;
    t.addScene("R", R"({"scene": "R", "objects": [{"name": "Ring", "transform": {"x": 640, "y": 360}, "components": [
      {"type": "Shape", "shape": "ring", "size": 400, "innerRadius": 0.5, "fill": "#000000", "sweep": )" +
                        std::to_string(GetParam().sweep) + "}]}]}");
    t.start("R");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    DrawList list;
    buildDrawList(t.world, list);
    const RenderedImage image = CairoRenderer(LL_FIXTURES, kFont).render(list, 1280, 720);
    const Rgba ink{0, 0, 0, 255};
    auto at = [&](int x, int y, bool shown) { EXPECT_COLOUR(image, x, y, shown ? ink : kStageColour, 2); };
    // 150 units from the centre lies on the ring (between 100 and 200); the top just right of 12.
    at(650, 210, GetParam().sweep > 0.0f);
    at(790, 360, GetParam().right);
    at(640, 510, GetParam().bottom);
    at(490, 360, GetParam().left);
    at(640, 360, false);  // the hole
}

INSTANTIATE_TEST_SUITE_P(Sweeps, CairoRing,
                         ::testing::Values(RingCase{"None", 0.0f, false, false, false},
                                           RingCase{"AQuarterAndABit", 0.3f, true, false, false},
                                           RingCase{"ThreeQuartersAndABit", 0.8f, true, true, true},
                                           RingCase{"Whole", 1.0f, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A trail is its line, as wide as its size, with round ends and a round corner, drawn from its
// start as far as its sweep says: an L of 400 then 300 units (in its object's units, the object
// moved), a little more than half of it being the first arm and a bit.
struct TrailCase {
    const char* name;
    float sweep;
    bool start, firstArmEnd, corner, secondArm;
};

class CairoTrail : public ::testing::TestWithParam<TrailCase> {};

TEST_P(CairoTrail, ShowsItsLineFromItsStartAsFarAsItsSweep) {
    test::TestWorld t;
    t.addScene("T", R"({"scene": "T", "objects": [{"name": "Trail", "transform": {"x": 100, "y": 50}, "components": [
      {"type": "Shape", "shape": "trail", "size": 40, "fill": "#000000", "points": [100, 150, 500, 150, 500, 450],
       "sweep": )" + std::to_string(GetParam().sweep) +
                        "}]}]}");
    t.start("T");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    DrawList list;
    buildDrawList(t.world, list);
    const RenderedImage image = CairoRenderer(LL_FIXTURES, kFont).render(list, 1280, 720);
    const Rgba ink{0, 0, 0, 255};
    auto at = [&](int x, int y, bool shown) { EXPECT_COLOUR(image, x, y, shown ? ink : kStageColour, 2); };
    // On the stage the L runs from (200, 200) right to (600, 200), then down to (600, 500).
    at(300, 200, GetParam().start);
    at(186, 200, GetParam().start);  // its round start, 14 units before the line
    at(300, 222, false);             // beside the line, past its half width
    at(580, 200, GetParam().firstArmEnd);
    at(613, 187, GetParam().corner);  // the round corner, within the half width of (600, 200)
    at(617, 183, false);              // where a square corner would be
    at(600, 450, GetParam().secondArm);
    at(400, 350, false);  // inside the L
}

INSTANTIATE_TEST_SUITE_P(Sweeps, CairoTrail,
                         ::testing::Values(TrailCase{"None", 0.0f, false, false, false, false},
                                           TrailCase{"HalfTheFirstArm", 0.3f, true, false, false, false},
                                           TrailCase{"TheFirstArmAndABit", 0.6f, true, true, true, false},
                                           TrailCase{"Whole", 1.0f, true, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CairoRendererTest, LetterboxesTheStageIntoAnyShapeOfTarget) {
    const RenderedImage tall = renderer.render(list, 320, 320);  // the stage at 320 x 180, 70 px bars
    EXPECT_COLOUR(tall, 160, 10, kLetterboxColour, 0);
    EXPECT_COLOUR(tall, 160, 310, kLetterboxColour, 0);
    EXPECT_COLOUR(tall, 50, 120, (Rgba{255, 0, 0, 255}), 2);
    const RenderedImage wide = renderer.render(list, 1000, 180);  // 340 px bars left and right
    EXPECT_COLOUR(wide, 100, 90, kLetterboxColour, 0);
    EXPECT_COLOUR(wide, 340 + 50, 50, (Rgba{255, 0, 0, 255}), 2);
}

TEST(CairoScreen, TheStagesPicturesStayOnItAndThoseOverTheWholeScreenReachTheBars) {
    // Two squares left of the stage: a scene's (layer 0, clipped) and one on the screen's layer
    // (the tap feedback's), drawn into a target with 340 px bars (the stage at a quarter size).
    DrawList list;
    for (const auto& [y, fill, layer] :
         {std::tuple{180.0f, Rgba{255, 0, 0, 255}, 0}, {540.0f, Rgba{0, 0, 255, 255}, kScreenLayer}}) {
        DrawItem& d = list.items.emplace_back();
        d.world = Affine::local(-100.0f, y, 0.0f, 1.0f, 1.0f);
        d.look.width = d.look.height = 240.0f;  // reaching 20 units into the stage
        d.look.fill = fill;
        d.look.layer = layer;
    }
    CairoRenderer renderer{LL_FIXTURES, kFont};
    const RenderedImage image = renderer.render(list, 1000, 180);
    EXPECT_COLOUR(image, 315, 45, kLetterboxColour, 0);
    EXPECT_COLOUR(image, 315, 135, (Rgba{0, 0, 255, 255}), 2);
    EXPECT_COLOUR(image, 342, 135, (Rgba{0, 0, 255, 255}), 2);  // and on the stage alike
    EXPECT_COLOUR(image, 342, 45, (Rgba{255, 0, 0, 255}), 2);
}

TEST_F(CairoRendererTest, WritesThePngItRenders) {
    const fs::path file = fs::temp_directory_path() / ("ll-render-" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(renderer.writePng(list, 160, 90, file, error)) << error;
    const RenderedImage back = readPng(file, error);
    fs::remove(file);
    const RenderedImage direct = renderer.render(list, 160, 90);
    ASSERT_EQ(back.width, 160);
    EXPECT_EQ(back.pixels, direct.pixels);
    EXPECT_FALSE(renderer.writePng(list, 160, 90, "/nonexistent-folder/x.png", error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
}

TEST_F(CairoRendererTest, AMissingPictureOrFontIsReportedOnceAndLeftOut) {
    CairoRenderer lost(fs::path(LL_FIXTURES) / "render", "/nonexistent/font.ttf");
    const RenderedImage image = lost.render(list, 320, 180);
    lost.render(list, 320, 180);
    ASSERT_EQ(lost.problems().size(), 2u);
    EXPECT_NE(lost.problems()[0].find("font"), std::string::npos);
    EXPECT_NE(lost.problems()[1].find("render/apple.png"), std::string::npos);
    EXPECT_COLOUR(image, 50, 137, kStageColour, 2);
    EXPECT_COLOUR(image, 50, 50, (Rgba{255, 0, 0, 255}), 2);
}

// The demo scene at 320 x 180 against a committed reference, pixel by pixel with a tolerance for
// the anti-aliasing of other Cairo and FreeType versions. LL_UPDATE_REFERENCES=1 rewrites it.
TEST(CairoReference, TheDemoSceneLooksAsItDid) {
    test::TestWorld t{WorldOptions{0.25, 0.0}};
    t.addFixture("Demo Pictures", "render/demo-pictures.json");
    t.start("Demo Pictures");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    t.runUntil(0.5);
    DrawList list;
    buildDrawList(t.world, list);
    CairoRenderer renderer(LL_FIXTURES, kFont);
    const fs::path reference = fs::path(LL_FIXTURES) / "render/demo-320x180.png";
    std::string error;
    if (std::getenv("LL_UPDATE_REFERENCES")) {
        ASSERT_TRUE(renderer.writePng(list, 320, 180, reference, error)) << error;
    }
    const RenderedImage expected = readPng(reference, error);
    ASSERT_EQ(expected.width, 320) << error;
    const RenderedImage image = renderer.render(list, 320, 180);
    size_t off = 0;
    long total = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const int d = distance(image.pixels[i], expected.pixels[i]);
        total += d;
        off += d > 48;
    }
    EXPECT_LE(off, image.pixels.size() / 200) << "pixels far from the reference";
    EXPECT_LT(static_cast<double>(total) / static_cast<double>(image.pixels.size()), 2.0) << "mean difference";
}

}  // namespace
}  // namespace ll
