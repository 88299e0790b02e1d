/*
 * Turns the settings of shapes, texts and pictures into blueprints for the visual components. Each
 * parser fills one VisualLook with the help of the shared readers for colour, size, whole numbers
 * and outline, then captures it by value in the factory that builds the component. A bad value is
 * reported through the reader and parsing goes on, so one run can report several faults. The size
 * has to be read before the settings whose defaults are worked out from it.
 */
#include "registry/RenderComponents.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "content/AnimationClipReader.h"
#include "content/ComponentRegistry.h"
#include "content/SettingsReader.h"
#include "render/Visual.h"

namespace ll {

namespace {

// Gives nothing for a malformed text and leaves the report to the caller. "#f80" becomes 255, 136,
// 0 with full alpha, and "#ff880080" the same colour with alpha 128.
std::optional<Rgba> parseColour(std::string_view text) {
    if (text.size() < 2 || text[0] != '#') return std::nullopt;
    text.remove_prefix(1);
    auto hex = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        return -1;
    };
    // Every character is checked before any is converted, so the -1 for a bad digit cannot get
    // into the sums below.
    for (char ch : text)
        if (hex(ch) < 0) return std::nullopt;
    auto pair = [&](size_t i) { return static_cast<std::uint8_t>(hex(text[i]) * 16 + hex(text[i + 1])); };
    // Times 17 writes the digit twice, as the short form means: 8 gives 136, which is hex 88.
    auto single = [&](size_t i) { return static_cast<std::uint8_t>(hex(text[i]) * 17); };
    switch (text.size()) {
        case 3: return Rgba{single(0), single(1), single(2), 255};
        case 6: return Rgba{pair(0), pair(2), pair(4), 255};
        case 8: return Rgba{pair(0), pair(2), pair(4), pair(6)};
        default: return std::nullopt;
    }
}

Rgba colour(SettingsReader& s, std::string_view key, Rgba fallback) {
    if (!s.has(key)) {
        s.text(key, {});  // marks it read
        return fallback;
    }
    // The fallback "#" is no colour itself, so if the reader returns it the test below reports the
    // key.
    const std::string text = s.text(key, "#");
    auto c = parseColour(text);
    if (!c) {
        s.error(key, "must be a colour \"#rgb\", \"#rrggbb\" or \"#rrggbbaa\"");
        return fallback;
    }
    return *c;
}

// "size": a number (width and height) or [width, height], each above 0.
bool readSize(SettingsReader& s, VisualLook& look, bool required) {
    // The result tells whether the box was set. False without an error means that an optional size
    // was left out, which lets parseText estimate one.
    const JsonValue* v = s.raw("size");
    if (!v) {
        if (required) s.error("size", "is missing (a number, or [width, height] in design units)");
        return false;
    }
    auto positive = [](const JsonValue& n) { return isPositiveFloat(n); };
    if (positive(*v)) {
        look.width = look.height = v->get<float>();
        return true;
    }
    if (v->is_array() && v->size() == 2 && positive((*v)[0]) && positive((*v)[1])) {
        look.width = (*v)[0].get<float>();
        look.height = (*v)[1].get<float>();
        return true;
    }
    s.error("size", "must be a number above 0, or [width, height]");
    return false;
}

// The value is read as a float, so 2.5 is caught by comparing it with its floor. The range is
// tested before the cast, because casting a float that does not fit an int is undefined.
int wholeNumber(SettingsReader& s, std::string_view key, int fallback, int low, int high) {
    const float v = s.number(key, static_cast<float>(fallback));
    if (v != std::floor(v) || v < static_cast<float>(low) || v > static_cast<float>(high)) {
        s.error(key, "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
        return fallback;
    }
    return static_cast<int>(v);
}

void readCommon(SettingsReader& s, VisualLook& look, Rgba fill) {
    look.fill = colour(s, "fill", fill);
    const bool outlined = s.has("outline");
    look.outline = colour(s, "outline", {0, 0, 0, 0});
    // An outline without a width gets 4. A width without an outline is still read and checked,
    // then set to 0 below, so no outline is drawn by width alone.
    look.outlineWidth = s.number("outlineWidth", outlined ? 4.0f : 0.0f);
    if (look.outlineWidth < 0.0f) s.error("outlineWidth", "must be 0 or more");
    if (!outlined) look.outlineWidth = 0.0f;
    look.layer = wholeNumber(s, "layer", 0, -1000, 1000);
}

struct ShapeName {
    const char* name;
    DrawKind kind;
};
// Circle and ellipse share one kind, so a rule for circles alone has to compare the name, as
// parseShape does for the size.
constexpr ShapeName kShapes[] = {{"rectangle", DrawKind::Rectangle}, {"roundedRectangle", DrawKind::RoundedRectangle},
                                 {"circle", DrawKind::Ellipse},      {"ellipse", DrawKind::Ellipse},
                                 {"polygon", DrawKind::Polygon},     {"star", DrawKind::Star},
                                 {"heart", DrawKind::Heart},         {"ring", DrawKind::Ring},
                                 {"trail", DrawKind::Trail}};

// A trail's points, [x, y, x, y, ...] in its object's local units; none when not given (the code
// that owns the trail sets them).
std::vector<LinePoint> readLine(SettingsReader& s) {
    std::vector<LinePoint> out;
    const JsonValue* v = s.raw("points");
    if (!v) return out;
    if (v->is_array() && v->size() % 2 == 0) {
        // Stops at the first pair that is not two numbers, which leaves fewer points than the list
        // holds. With a text as the third of 6 values, one point is read, 2 is not 6, and the
        // error follows. An empty list passes as no points.
        for (std::size_t i = 0; i + 1 < v->size() && (*v)[i].is_number() && (*v)[i + 1].is_number(); i += 2)
            out.push_back({(*v)[i].get<float>(), (*v)[i + 1].get<float>()});
        if (out.size() * 2 == v->size()) return out;
    }
    s.error("points", "must be a list of numbers x, y, x, y, ...");
    return {};
}

ComponentBlueprint parseShape(SettingsReader& s) {
    VisualLook look;
    const std::string name = s.text("shape", "");
    const ShapeName* shape = nullptr;
    for (const ShapeName& n : kShapes)
        if (name == n.name) shape = &n;
    if (!shape)
        s.error("shape",
                "must be one of rectangle, roundedRectangle, circle, ellipse, polygon, star, heart, ring, trail");
    // An unknown name goes on as a rectangle so that the settings shared by all shapes are still
    // checked; the empty blueprint is returned only at the end.
    look.kind = shape ? shape->kind : DrawKind::Rectangle;
    const bool sized = readSize(s, look, true);
    if (sized && name == "circle" && look.width != look.height)
        s.error("size", "a circle has one size (use an ellipse for two)");
    if (sized && name == "trail" && look.width != look.height) s.error("size", "a trail has one size: its width");
    readCommon(s, look, {255, 255, 255, 255});
    switch (look.kind) {
        case DrawKind::RoundedRectangle:
        case DrawKind::Rectangle:
        case DrawKind::Polygon:
        case DrawKind::Star: {
            // A rounded rectangle without a radius gets a quarter of its shorter side: 200 by 100
            // gives 25. Plain rectangles, polygons and stars start with sharp corners.
            const float fallback =
                look.kind == DrawKind::RoundedRectangle ? 0.25f * std::min(look.width, look.height) : 0.0f;
            look.radius = s.number("radius", fallback);
            if (look.radius < 0.0f) s.error("radius", "must be 0 or more");
            break;
        }
        default: break;
    }
    if (look.kind == DrawKind::Polygon) look.points = wholeNumber(s, "sides", 6, 3, 64);
    if (look.kind == DrawKind::Star) {
        // For a star this setting is one number, while for a trail the same key holds the list of
        // coordinates read by readLine.
        look.points = wholeNumber(s, "points", 5, 3, 64);
        look.inner = s.number("innerRadius", 0.5f);
        if (look.inner < 0.1f || look.inner > 0.95f) s.error("innerRadius", "must be from 0.1 to 0.95");
    }
    if (look.kind == DrawKind::Ring) {
        look.inner = s.number("innerRadius", 0.8f);
        if (look.inner < 0.1f || look.inner > 0.95f) s.error("innerRadius", "must be from 0.1 to 0.95");
        look.sweep = s.number("sweep", 1.0f);
        // Written as a negated range so that a NaN fails as well.
        if (!(look.sweep >= 0.0f && look.sweep <= 1.0f)) s.error("sweep", "must be from 0 to 1");
    }
    std::vector<LinePoint> line;
    if (look.kind == DrawKind::Trail) {
        line = readLine(s);
        look.sweep = s.number("sweep", 1.0f);
        if (!(look.sweep >= 0.0f && look.sweep <= 1.0f)) s.error("sweep", "must be from 0 to 1");
    }
    if (!shape) return {};
    return {"Shape", [look, line = std::move(line)] { return std::make_unique<Shape>(look, line); }, {}};
}

ComponentBlueprint parseText(SettingsReader& s) {
    VisualLook look;
    look.kind = DrawKind::Text;
    std::string text = s.text("text", "");
    if (text.empty()) s.error("text", "is missing (a non-empty text)");
    look.fontSize = s.number("fontSize", 64.0f);
    if (!(look.fontSize > 0.0f)) s.error("fontSize", "must be above 0");
    readCommon(s, look, {61, 53, 81, 255});
    if (!readSize(s, look, false)) {
        // Without a given box, a rough one for taps: 0.6 em per character, 1.2 em per line.
        size_t lines = 1, widest = 0, run = 0;
        // Counts characters, not bytes: UTF-8 continuation bytes (binary 10xxxxxx) are skipped, so
        // an accented letter stored in two bytes counts once. A text with lines of 2 and 3
        // characters at size 64 gets a box of 115.2 by 153.6.
        for (char ch : text) {
            if (ch == '\n') {
                ++lines;
                run = 0;
            } else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
                widest = std::max(widest, ++run);
            }
        }
        // At least one character is assumed, so a text of line breaks alone still has a width
        // above 0.
        look.width = 0.6f * look.fontSize * static_cast<float>(std::max<size_t>(widest, 1));
        look.height = 1.2f * look.fontSize * static_cast<float>(lines);
    }
    return {"Text", [look, text] { return std::make_unique<Text>(look, text); }, {}};
}

ComponentBlueprint parsePicture(SettingsReader& s) {
    VisualLook look;
    look.kind = DrawKind::Picture;
    auto file = s.assetPath("file");
    if (file) {
        // Takes the last four characters, so "A.PNG" passes once lowered; a shorter name leaves
        // this empty and is refused.
        std::string ext = file->size() >= 4 ? file->substr(file->size() - 4) : std::string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        if (ext != ".png") s.error("file", "a picture is a PNG file");
    }
    readSize(s, look, true);
    // A picture takes no fill or outline, so it skips readCommon and reads the layer here, with
    // the same range.
    look.layer = wholeNumber(s, "layer", 0, -1000, 1000);
    return {"Picture", [look, f = file.value_or("")] { return std::make_unique<Picture>(look, f); }, {}};
}

}  // namespace

void registerRenderComponents(ComponentRegistry& registry) {
    registry.add({"Shape", parseShape, {}});
    registry.add({"Text", parseText, {}});
    registry.add({"Picture", parsePicture, {}});
    // The clip parser is no component, so it is set on the registry directly instead of being
    // added under a type name.
    registry.animationClipParser = parseAnimationClip;
}

}  // namespace ll
