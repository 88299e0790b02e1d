/*
 * Registers the components of the lessons' games under their types, with the operations that can
 * be called on them by name. Those that need no settings of their own go in as plain types, while
 * a glyph to trace has a parser that turns its settings into a blueprint. That parser reads
 * strokes as numbers and outlines as raw texts, reports faults through the reader, and gives the
 * blueprint a factory that holds the values read.
 */
#include "registry/GameComponents.h"

#include "content/ComponentRegistry.h"
#include "content/SettingsReader.h"
#include "game/CountItRoles.h"
#include "game/FindIt.h"
#include "game/FindItButton.h"
#include "game/FindItCheer.h"
#include "game/FindItFanfare.h"
#include "game/FindItName.h"
#include "game/FindItPrompt.h"
#include "game/FindItShown.h"
#include "game/FindItSpeaker.h"
#include "game/FindItStars.h"
#include "game/MatchItRoles.h"
#include "game/TraceGlyph.h"
#include "game/TraceIt.h"

namespace ll {

namespace {

// Polylines written as arrays of numbers, x then y: [[x, y, x, y, ...], ...].
std::vector<std::vector<TracePoint>> readPolylines(SettingsReader& s, std::string_view key, std::size_t least) {
    std::vector<std::vector<TracePoint>> out;
    const JsonValue* value = s.raw(key);
    // Built before the tests because each way to fail below reports this same text.
    const std::string what = "must be a list of polylines, each a list of numbers x, y, x, y, ... (" +
                             std::to_string(least) + " points at least)";
    // An empty list is refused like a missing one, so a result without polylines means that a
    // fault was reported.
    if (!value || !value->is_array() || value->empty()) {
        s.error(key, what);
        return out;
    }
    for (const JsonValue& line : *value) {
        // `least` counts points but size() counts numbers, two to a point. With `least` 2 a line
        // needs 4 numbers: [0, 0, 5] fails as odd, [0, 0] as too short.
        if (!line.is_array() || line.size() % 2 != 0 || line.size() < 2 * least) {
            s.error(key, what);
            // One bad line discards the good ones before it and ends the reading, so the key is
            // reported once, not once for each bad line.
            return {};
        }
        std::vector<TracePoint> points;
        for (std::size_t i = 0; i < line.size(); i += 2) {
            if (!line[i].is_number() || !line[i + 1].is_number()) {
                s.error(key, what);
                return {};
            }
            points.push_back({line[i].get<float>(), line[i + 1].get<float>()});
        }
        out.push_back(std::move(points));
    }
    return out;
}

// The outline's polylines as texts "x,y x,y ...", kept as they are until the checker reads them.
std::vector<std::string> readPolylineTexts(SettingsReader& s, std::string_view key) {
    std::vector<std::string> out;
    const JsonValue* value = s.raw(key);
    const char* what = "must be a list of polylines, each a text \"x,y x,y ...\"";
    if (!value || !value->is_array() || value->empty()) {
        s.error(key, what);
        return out;
    }
    for (const JsonValue& line : *value) {
        if (!line.is_string()) {
            s.error(key, what);
            return {};
        }
        // Only the type is tested here; a text whose content is no list of points still passes.
        out.emplace_back(line.text());
    }
    return out;
}

// Reads all three settings before it returns, so faults in several of them show up in one run.
ComponentBlueprint parseTraceGlyph(SettingsReader& s) {
    auto strokes = readPolylines(s, "strokes", 2);
    auto outline = readPolylineTexts(s, "outline");
    const float least = s.number("least", 0.0f);
    // The fallback 0 fails this test too, so the setting cannot be left out. The negated form also
    // refuses a NaN, which `least <= 0` would let through.
    if (!(least > 0.0f)) s.error("least", "must be a distance above 0: how near the glyph's edge a stroke may come");
    return {std::string(TraceGlyph::kTypeName),
            [strokes = std::move(strokes), outline = std::move(outline), least] {
                // The lambda owns the lists and passes them on without moving them out, so it can
                // build more than one glyph from the same blueprint.
                return std::make_unique<TraceGlyph>(strokes, outline, least);
            },
            {}};
}

}  // namespace

// Answer and CountObject act on an object that the caller supplies, so they are wrapped as object
// operations; the others take no argument.
void registerGameComponents(ComponentRegistry& registry) {
    registry.addPlain<FindIt>(
        {operation<&FindIt::StartRound>("StartRound"), operation<&FindIt::StartMatch>("StartMatch"),
         operation<&FindIt::StartCount>("StartCount"), operation<&FindIt::RepeatQuestion>("RepeatQuestion"),
         operation<&FindIt::StopRound>("StopRound"),
         objectOperation<FindIt>("Answer", [](FindIt& game, Object& item) { game.Answer(item); }),
         objectOperation<FindIt>("CountObject", [](FindIt& game, Object& object) { game.CountObject(object); })});
    registry.addPlain<FindItButton>();
    registry.addPlain<FindItSpeaker>();
    registry.addPlain<FindItStars>();
    registry.addPlain<FindItFanfare>();
    registry.addPlain<FindItPrompt>();
    registry.addPlain<FindItCheer>();
    registry.addPlain<FindItName>();
    registry.addPlain<FindItShown>();
    registry.addPlain<MatchItButton>();
    registry.addPlain<MatchItPrompt>();
    registry.addPlain<MatchItCues>();
    registry.addPlain<CountItButton>();
    registry.addPlain<CountItGroups>();
    registry.addPlain<CountItVoices>();
    registry.addPlain<CountItQuestion>();
    registry.addPlain<CountItTotal>();
    registry.addPlain<TraceIt>({operation<&TraceIt::Open>("Open"), operation<&TraceIt::Touch>("Touch")});
    // Added with its own parser, since its constructor needs the strokes, the outline and the
    // distance; it offers no operations.
    registry.add({std::string(TraceGlyph::kTypeName), parseTraceGlyph, {}});
    registry.addPlain<TraceItPencil>();
    registry.addPlain<TraceItBoard>();
    registry.addPlain<TraceItItem>();
    registry.addPlain<TraceItPath>();
    registry.addPlain<TraceItPaint>();
    registry.addPlain<TraceItStart>();
    registry.addPlain<TraceItArrow>();
    registry.addPlain<TraceItSparkle>();
    registry.addPlain<TraceItStar>();
}

}  // namespace ll
