#include "settings/Settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "json/StrictJson.h"

namespace ll {

namespace {

using json = JsonValue;

// A record is a few kilobytes; anything far larger is not one of ours.
constexpr std::size_t kMaxRecordBytes = 1 << 20;
constexpr double kMaxRounds = 1e9;

class Reader {
public:
    explicit Reader(std::string* problem) : problem_(problem) {}

    void note(const std::string& what) {
        if (!problem_) return;
        if (!problem_->empty()) *problem_ += "; ";
        *problem_ += what;
    }

    void flag(const json& root, const char* key, bool& out) {
        const auto it = root.find(key);
        if (it == root.end()) return;
        if (it->is_boolean())
            out = it->get<bool>();
        else
            note(std::string(key) + " is not true or false");
    }

    void volume(const json& root, const char* key, double& out) {
        const auto it = root.find(key);
        if (it == root.end()) return;
        if (!it->is_number()) {
            note(std::string(key) + " is not a number");
            return;
        }
        const double v = it->get<double>();
        out = std::clamp(v, 0.0, 1.0);
        if (out != v) note(std::string(key) + " is outside 0-1");
    }

    void lesson(const std::string& name, const json& value, std::map<std::string, LessonProgress>& played) {
        if (name.empty() || !value.is_object()) {
            note("played: a lesson without a name or a record");
            return;
        }
        LessonProgress progress;
        if (const auto r = value.find("rounds"); r != value.end()) {
            if (r->is_number() && r->get<double>() >= 0.0)
                progress.rounds = static_cast<int>(std::min(std::floor(r->get<double>()), kMaxRounds));
            else
                note("played/" + name + "/rounds is not a count");
        }
        if (const auto b = value.find("boxes"); b != value.end()) {
            if (!b->is_object()) {
                note("played/" + name + "/boxes is not an object");
            } else {
                for (const auto& [item, box] : b->items()) {
                    if (item.empty() || !box.is_number()) {
                        note("played/" + name + "/boxes: an item without a name or a box");
                        continue;
                    }
                    const double v = std::clamp(std::floor(box.get<double>()), 0.0, double(Settings::kMaxBox));
                    progress.boxes[std::string(item)] = static_cast<int>(v);
                }
            }
        }
        played[name] = std::move(progress);
    }

private:
    std::string* problem_;
};

}  // namespace

Settings parseSettings(std::string_view text, std::string* problem) {
    if (problem) problem->clear();
    Reader reader(problem);
    if (text.empty()) {
        reader.note("no record");
        return {};
    }
    if (text.size() > kMaxRecordBytes) {
        reader.note("the record is too large");
        return {};
    }
    // Read strictly, as the content's files are: the app writes the record, so a key given twice or
    // a comment means it was not the app.
    JsonDocument document;
    const json& root = document.root();
    if (parseStrictJson(text, document) || !root.is_object()) {
        reader.note("the record is not a JSON object");
        return {};
    }
    const auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer() || version->get<long long>() != Settings::kVersion) {
        reader.note("the record is not of version " + std::to_string(Settings::kVersion));
        return {};
    }

    Settings s;
    reader.flag(root, "music", s.music);
    reader.volume(root, "musicVolume", s.musicVolume);
    reader.volume(root, "voiceVolume", s.voiceVolume);
    reader.flag(root, "stayInApp", s.stayInApp);
    if (const auto played = root.find("played"); played != root.end()) {
        if (played->is_object()) {
            for (const auto& [name, value] : played->items()) reader.lesson(std::string(name), value, s.played);
        } else {
            reader.note("played is not an object");
        }
    }
    return s;
}

std::string writeSettings(const Settings& s) {
    nlohmann::ordered_json root;
    root["version"] = Settings::kVersion;
    root["music"] = s.music;
    root["musicVolume"] = std::isfinite(s.musicVolume) ? std::clamp(s.musicVolume, 0.0, 1.0) : 1.0;
    root["voiceVolume"] = std::isfinite(s.voiceVolume) ? std::clamp(s.voiceVolume, 0.0, 1.0) : 1.0;
    root["stayInApp"] = s.stayInApp;
    nlohmann::ordered_json played = nlohmann::ordered_json::object();
    for (const auto& [name, progress] : s.played) {
        nlohmann::ordered_json boxes = nlohmann::ordered_json::object();
        for (const auto& [item, box] : progress.boxes) boxes[item] = std::clamp(box, 0, Settings::kMaxBox);
        played[name] = {{"rounds", std::max(progress.rounds, 0)}, {"boxes", std::move(boxes)}};
    }
    root["played"] = std::move(played);
    // Names come from scene files and are valid UTF-8; a stray byte is replaced, never a fault.
    return root.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace ll
