#pragma once

// A test world with the lesson fixtures (tests/fixtures/lessons) and short ways to read the trace
// by frame. Lesson tests run at 64 frames a second, so state and clip lengths in binary fractions
// of a second put every cue on an exact frame.

#include <functional>
#include <optional>
#include <string>

#include "json/StrictJson.h"
#include "support/JsonEdit.h"
#include "support/TestWorld.h"

namespace ll::test {

inline WorldOptions lessonOptions() {
    WorldOptions o;
    o.step = 1.0 / 64.0;
    return o;
}

// A fixture's JSON, changed by `edit` (a clip length, a name) before it is loaded.
inline std::string editedFixture(const std::string& file, const std::function<void(JsonDoc&)>& edit) {
    JsonDoc j = parseJson(readFixture(file));
    edit(j);
    return writeJson(j);
}

class LessonWorld : public TestWorld {
public:
    explicit LessonWorld(WorldOptions options = lessonOptions()) : TestWorld(options) {
        addFixture("Main Menu", "lessons/menu.json");
        addFixture("ABC Level", "lessons/abc.json");
        addFixture("123 level", "lessons/numbers.json");
        addFixture("Shapes level", "lessons/shapes.json");
        addFixture("Colors level", "lessons/colors.json");
    }

    // The frame number of a trace line.
    static long frameOf(const std::string& line) {
        const auto at = line.find("\"frame\":");
        return at == std::string::npos ? -1 : std::stol(line.substr(at + 8));
    }
    // The frame of the first trace line with every fragment, or -1.
    long firstFrame(std::initializer_list<std::string_view> fragments) const {
        auto lines = traceWith(fragments);
        return lines.empty() ? -1 : frameOf(lines.front());
    }
    long lastFrame(std::initializer_list<std::string_view> fragments) const {
        auto lines = traceWith(fragments);
        return lines.empty() ? -1 : frameOf(lines.back());
    }
    std::size_t count(std::initializer_list<std::string_view> fragments) const { return traceWith(fragments).size(); }
    // Trace lines of one frame.
    std::vector<std::string> frameLines(long frame) const {
        std::vector<std::string> out;
        for (const std::string& line : trace)
            if (frameOf(line) == frame) out.push_back(line);
        return out;
    }
    // Runs frames until a trace line with every fragment appears (at most `limit` frames); its frame.
    long runUntilTrace(std::initializer_list<std::string_view> fragments, int limit = 2000) {
        for (int i = 0; i < limit && !world.quitRequested(); ++i) {
            if (long f = firstFrameAfter(mark_, fragments); f >= 0) return f;
            world.step();
        }
        return firstFrameAfter(mark_, fragments);
    }
    // Starts counting trace lines for runUntilTrace from here.
    void mark() { mark_ = trace.size(); }
    long now() const { return static_cast<long>(world.frame()); }

    float musicVolume() { return component<AudioSource>("Music").volume(); }

    // A trace line in short: "play Models/A ZoomIn5050", "button Canvas/Back off", "scale Canvas/Play 0",
    // "audio Models/A/Song on", "volume Music 0.1" (paths without the leading "Level/").
    static std::string effect(const std::string& line) {
        JsonDocument doc;
        parseStrictJson(line, doc);
        const JsonValue& j = doc.root();
        std::string out = j["ev"].get<std::string>();
        if (j.contains("obj")) {
            std::string obj = j["obj"].get<std::string>();
            if (obj.rfind("Level/", 0) == 0) obj = obj.substr(6);
            out += " " + obj;
        }
        if (j.contains("state")) out += " " + j["state"].get<std::string>();
        if (j.contains("name")) out += " " + j["name"].get<std::string>();
        if (j.contains("mode")) out += " " + j["mode"].get<std::string>();
        if (j.contains("enabled")) out += j["enabled"].get<bool>() ? " on" : " off";
        if (j.contains("ok")) out += j["ok"].get<bool>() ? " ok" : " ignored";
        if (j.contains("playing")) {
            out += j["playing"].get<bool>() ? " on" : " off";
            if (!j["playing"].get<bool>()) out += " " + j["why"].get<std::string>();
        }
        if (j.contains("value")) {
            const JsonValue& v = j["value"];
            out += " " + (v.is_array() ? v[std::size_t{0}].dump() : v.dump());
        }
        return out;
    }
    // The effects traced in one frame, in order.
    std::vector<std::string> effects(long frame) const {
        std::vector<std::string> out;
        for (const std::string& line : trace)
            if (frameOf(line) == frame) out.push_back(effect(line));
        return out;
    }
    // The effects of frames [from, to], each prefixed with its frame's offset from `from`: "+32 play ...".
    std::vector<std::string> effectsFrom(long from, long to) const {
        std::vector<std::string> out;
        for (const std::string& line : trace)
            if (long f = frameOf(line); f >= from && f <= to)
                out.push_back("+" + std::to_string(f - from) + " " + effect(line));
        return out;
    }

private:
    long firstFrameAfter(std::size_t from, std::initializer_list<std::string_view> fragments) const {
        for (std::size_t i = from; i < trace.size(); ++i) {
            bool all = true;
            for (std::string_view f : fragments) all = all && trace[i].find(f) != std::string::npos;
            if (all) return frameOf(trace[i]);
        }
        return -1;
    }
    std::size_t mark_ = 0;
};

}  // namespace ll::test
