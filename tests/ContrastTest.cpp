// Every symbol or word on a control of the bundled scenes stands out from the control's face: a
// contrast ratio of at least 3:1 (relative luminance as the web's accessibility guidelines define
// it), computed from the scene files themselves. A control is an object with a Button and an Image
// (Play, Stop, Home, the zoom-out button, the menu's lesson buttons); its face is its own Shape, its
// symbols the shapes and texts of its subtree, each judged by its fill or, if it has one, by its
// outline, whichever stands out more. Raster pictures (the house on Home) are not judged. The game's
// row of stars is a graphic of its own: each empty slot stands out 3:1 from the lesson's backdrop.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "json/StrictJson.h"

namespace ll {
namespace {

// A member's text, or `fallback` when the object has no text for the key.
std::string textOf(const JsonValue& object, std::string_view key, const std::string& fallback = "") {
    const JsonValue& v = object[key];
    return v.is_string() ? std::string(v.text()) : fallback;
}

struct Colour {
    double r = 1, g = 1, b = 1, a = 1;
};

Colour parseColour(const std::string& text) {
    auto hex = [&](std::size_t at, std::size_t digits) {
        const int v = std::stoi(text.substr(at, digits), nullptr, 16);
        return digits == 1 ? v * 17 / 255.0 : v / 255.0;
    };
    EXPECT_TRUE(text.size() == 4 || text.size() == 7 || text.size() == 9) << text;
    if (text.size() == 4) return {hex(1, 1), hex(2, 1), hex(3, 1), 1};
    return {hex(1, 2), hex(3, 2), hex(5, 2), text.size() == 9 ? hex(7, 2) : 1};
}

double luminance(const Colour& c) {
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

// The contrast of a colour laid over an opaque one.
double contrast(const Colour& over, const Colour& under) {
    const Colour seen{over.r * over.a + under.r * (1 - over.a), over.g * over.a + under.g * (1 - over.a),
                      over.b * over.a + under.b * (1 - over.a), 1};
    const double a = luminance(seen), b = luminance(under);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TEST(Contrast, RatiosOfKnownPairs) {
    const struct {
        const char* over;
        const char* under;
        double ratio;
    } cases[] = {{"#FFFFFF", "#000000", 21.0}, {"#FFF", "#FFFFFF", 1.0},     {"#FFFFFF", "#767676", 4.54},
                 {"#FFFFFF", "#FFE57F", 1.25}, {"#FFFFFF", "#FF8A80", 2.28}, {"#00000080", "#FFFFFF", 4.00}};
    for (const auto& c : cases)
        EXPECT_NEAR(contrast(parseColour(c.over), parseColour(c.under)), c.ratio, 0.01) << c.over << " on " << c.under;
}

const JsonValue* componentOf(const JsonValue& object, const std::string& type) {
    for (const JsonValue& c : object["components"])
        if (textOf(c, "type") == type) return &c;
    return nullptr;
}

struct Symbol {
    std::string path;
    std::vector<Colour> colours;  // its fill, and its outline if it has one
};

bool isControl(const JsonValue& object);

// The pictures of a control's subtree, but not those of a control inside it (checked on its own face).
void collectSymbols(const JsonValue& object, const std::string& path, std::vector<Symbol>& out) {
    if (isControl(object)) return;
    for (const JsonValue& c : object["components"]) {
        const std::string type = textOf(c, "type");
        if (type != "Shape" && type != "Text") continue;
        Symbol s{path + " [" + type + "]", {parseColour(textOf(c, "fill", type == "Text" ? "#3A344A" : "#FFFFFF"))}};
        const double outlineWidth = c.contains("outlineWidth") ? c["outlineWidth"].get<double>() : 4.0;
        if (c.contains("outline") && outlineWidth > 0) s.colours.push_back(parseColour(textOf(c, "outline")));
        out.push_back(std::move(s));
    }
    for (const JsonValue& child : object["children"]) collectSymbols(child, path + "/" + textOf(child, "name"), out);
}

bool isControl(const JsonValue& object) {
    return componentOf(object, "Button") && componentOf(object, "Image") && componentOf(object, "Shape");
}

// Every control of a scene's object tree: its path, its face colour, its symbols.
void checkControls(const JsonValue& object, const std::string& path, int& controls) {
    const JsonValue* face = componentOf(object, "Shape");
    if (isControl(object)) {
        ++controls;
        const Colour under = parseColour(textOf(*face, "fill", "#FFFFFF"));
        std::vector<Symbol> symbols;
        for (const JsonValue& child : object["children"])
            collectSymbols(child, path + "/" + textOf(child, "name"), symbols);
        for (const Symbol& s : symbols) {
            double best = 0;
            for (const Colour& c : s.colours) best = std::max(best, contrast(c, under));
            EXPECT_GE(best, 3.0) << s.path << " on the face of " << path << " (" << textOf(*face, "fill") << ")";
        }
    }
    for (const JsonValue& child : object["children"])
        checkControls(child, path + "/" + textOf(child, "name"), controls);
}

class SceneContrast : public ::testing::TestWithParam<const char*> {};

TEST_P(SceneContrast, EverySymbolOnAControlStandsOutThreeToOne) {
    const std::filesystem::path file = std::filesystem::path(LL_CONTENT) / "scenes" / GetParam();
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    std::stringstream text;
    text << in.rdbuf();
    JsonDocument scene;
    ASSERT_FALSE(parseStrictJson(text.str(), scene)) << file;
    int controls = 0;
    for (const JsonValue& root : scene.root()["objects"]) checkControls(root, textOf(root, "name"), controls);
    EXPECT_GE(controls, 4) << "the menu's four lesson buttons, or a lesson's Home, Play, Stop and zoom-out";
}

const JsonValue* findNamed(const JsonValue& object, std::string_view name) {
    if (textOf(object, "name") == name) return &object;
    for (const JsonValue& child : object["children"])
        if (const JsonValue* found = findNamed(child, name)) return found;
    return nullptr;
}

const JsonValue* findWith(const JsonValue& object, const std::string& component) {
    if (componentOf(object, component)) return &object;
    for (const JsonValue& child : object["children"])
        if (const JsonValue* found = findWith(child, component)) return found;
    return nullptr;
}

// How opaque an object with an Animator stands in its controller's default state (the first key's
// opacity; 1 without one).
double restingOpacity(const JsonValue& scene, const JsonValue& object) {
    const JsonValue* animator = componentOf(object, "Animator");
    if (!animator) return 1.0;
    const JsonValue& controller = scene["controllers"][textOf(*animator, "controller")];
    for (const JsonValue& state : controller["states"]) {
        if (textOf(state, "name") != textOf(controller, "default")) continue;
        const JsonValue& first = state["clip"]["keys"][0];
        return first.contains("opacity") ? first["opacity"].get<double>() : 1.0;
    }
    return 1.0;
}

class StarSlots : public ::testing::TestWithParam<const char*> {};

// Before a round has found anything, its five stars are empty slots over the backdrop: each must be
// seen, at rest, by its fill or its outline.
TEST_P(StarSlots, EveryEmptyStarStandsOutThreeToOneFromTheBackdrop) {
    const std::filesystem::path file = std::filesystem::path(LL_CONTENT) / "scenes" / GetParam();
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    std::stringstream text;
    text << in.rdbuf();
    JsonDocument doc;
    ASSERT_FALSE(parseStrictJson(text.str(), doc)) << file;
    const JsonValue& root = doc.root()["objects"][0];
    const JsonValue* backdrop = findNamed(root, "Backdrop");
    const JsonValue* row = findWith(root, "FindItStars");
    ASSERT_TRUE(backdrop && row) << file;
    const Colour under = parseColour(textOf(*componentOf(*backdrop, "Shape"), "fill"));
    int stars = 0;
    for (const JsonValue& star : (*row)["children"]) {
        ++stars;
        const JsonValue* look = componentOf(star, "Shape");
        ASSERT_TRUE(look) << textOf(star, "name");
        const double opacity = restingOpacity(doc.root(), star);
        double best = 0;
        for (const char* key : {"fill", "outline"}) {
            if (!look->contains(key)) continue;
            Colour c = parseColour(textOf(*look, key));
            c.a *= opacity;
            best = std::max(best, contrast(c, under));
        }
        EXPECT_GE(best, 3.0) << file.filename() << ": " << textOf(star, "name") << " at rest on "
                             << textOf(*componentOf(*backdrop, "Shape"), "fill");
    }
    EXPECT_EQ(stars, 5);
}

INSTANTIATE_TEST_SUITE_P(BundledLessons, StarSlots,
                         ::testing::Values("abc.json", "numbers.json", "shapes.json", "colors.json"),
                         [](const auto& info) {
                             std::string s = info.param;
                             return s.substr(0, s.find('.'));
                         });

INSTANTIATE_TEST_SUITE_P(BundledScenes, SceneContrast,
                         ::testing::Values("main-menu.json", "abc.json", "numbers.json", "shapes.json", "colors.json"),
                         [](const auto& info) {
                             std::string s = info.param;
                             return s.substr(0, s.find('.')) == "main-menu" ? std::string("menu")
                                                                            : s.substr(0, s.find('.'));
                         });

}  // namespace
}  // namespace ll
