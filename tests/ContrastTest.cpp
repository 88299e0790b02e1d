// Every symbol or word on a control of the bundled scenes stands out from the control's face: a
// contrast ratio of at least 3:1 (relative luminance as the web's accessibility guidelines define
// it), computed from the scene files themselves. A control is an object with a Button and an Image
// (Play, Stop, Home, the zoom-out button, the menu's lesson buttons); its face is its own Shape, its
// symbols the shapes and texts of its subtree, each judged by its fill or, if it has one, by its
// outline, whichever stands out more. Raster pictures (the house on Home) are not judged.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ll {
namespace {

using nlohmann::json;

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

const json* componentOf(const json& object, const std::string& type) {
    if (auto cs = object.find("components"); cs != object.end())
        for (const json& c : *cs)
            if (c.value("type", "") == type) return &c;
    return nullptr;
}

struct Symbol {
    std::string path;
    std::vector<Colour> colours;  // its fill, and its outline if it has one
};

bool isControl(const json& object);

// The pictures of a control's subtree, but not those of a control inside it (checked on its own face).
void collectSymbols(const json& object, const std::string& path, std::vector<Symbol>& out) {
    if (isControl(object)) return;
    for (const json& c : object.value("components", json::array())) {
        const std::string type = c.value("type", "");
        if (type != "Shape" && type != "Text") continue;
        Symbol s{path + " [" + type + "]", {parseColour(c.value("fill", type == "Text" ? "#3A344A" : "#FFFFFF"))}};
        if (c.contains("outline") && c.value("outlineWidth", 4.0) > 0) s.colours.push_back(parseColour(c["outline"]));
        out.push_back(std::move(s));
    }
    for (const json& child : object.value("children", json::array()))
        collectSymbols(child, path + "/" + child.value("name", ""), out);
}

bool isControl(const json& object) {
    return componentOf(object, "Button") && componentOf(object, "Image") && componentOf(object, "Shape");
}

// Every control of a scene's object tree: its path, its face colour, its symbols.
void checkControls(const json& object, const std::string& path, int& controls) {
    const json* face = componentOf(object, "Shape");
    if (isControl(object)) {
        ++controls;
        const Colour under = parseColour(face->value("fill", "#FFFFFF"));
        std::vector<Symbol> symbols;
        for (const json& child : object.value("children", json::array()))
            collectSymbols(child, path + "/" + child.value("name", ""), symbols);
        for (const Symbol& s : symbols) {
            double best = 0;
            for (const Colour& c : s.colours) best = std::max(best, contrast(c, under));
            EXPECT_GE(best, 3.0) << s.path << " on the face of " << path << " (" << face->value("fill", "") << ")";
        }
    }
    for (const json& child : object.value("children", json::array()))
        checkControls(child, path + "/" + child.value("name", ""), controls);
}

class SceneContrast : public ::testing::TestWithParam<const char*> {};

TEST_P(SceneContrast, EverySymbolOnAControlStandsOutThreeToOne) {
    const std::filesystem::path file = std::filesystem::path(LL_CONTENT) / "scenes" / GetParam();
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    const json scene = json::parse(in);
    int controls = 0;
    for (const json& root : scene["objects"]) checkControls(root, root.value("name", ""), controls);
    EXPECT_GE(controls, 4) << "the menu's four lesson buttons, or a lesson's Home, Play, Stop and zoom-out";
}

INSTANTIATE_TEST_SUITE_P(BundledScenes, SceneContrast,
                         ::testing::Values("main-menu.json", "abc.json", "numbers.json", "shapes.json", "colors.json"),
                         [](const auto& info) {
                             std::string s = info.param;
                             return s.substr(0, s.find('.')) == "main-menu" ? std::string("menu")
                                                                            : s.substr(0, s.find('.'));
                         });

}  // namespace
}  // namespace ll
