#include "Pretty.h"

#include <cstdio>
#include <ostream>

#include <nlohmann/json.hpp>

namespace ll {

namespace {

using Json = nlohmann::ordered_json;

std::string text(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return "?";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

bool flag(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

std::string details(const Json& j, const std::string& ev) {
    std::string obj = j.contains("obj") ? text(j, "obj") : std::string();
    if (ev == "scene") return text(j, "name");
    if (ev == "load") return text(j, "name") + " (" + text(j, "mode") + ")";
    if (ev == "tap") return obj + "  " + (flag(j, "ok") ? "ok" : "ignored");
    if (ev == "back" || ev == "quit" || ev == "parents") return {};
    if (ev == "play" || ev == "enter") return obj + "  " + text(j, "state");
    if (ev == "transition") return obj + "  " + text(j, "name");
    if (ev == "audio")
        return obj + "  " + text(j, "clip") + "  " + (flag(j, "playing") ? "starts" : "stops") + " (" + text(j, "why") +
               ")";
    if (ev == "volume") return obj + "  " + text(j, "value");
    if (ev == "button" || ev == "image") return obj + "  " + (flag(j, "enabled") ? "on" : "off");
    if (ev == "scale") {
        std::string v = "[";
        if (auto it = j.find("value"); it != j.end() && it->is_array())
            for (std::size_t i = 0; i < it->size(); ++i) v += (i ? ", " : "") + (*it)[i].dump();
        return obj + "  " + v + "]";
    }
    if (ev == "destroy") return obj;
    if (ev == "ask") return text(j, "item") + "  of " + text(j, "choices");
    if (ev == "answer")
        return text(j, "item") + "  " + (flag(j, "right") ? "right" : "wrong") +
               (j.contains("level") ? "  level " + text(j, "level") : std::string());
    if (ev == "hint") return text(j, "item") + "  " + text(j, "kind");
    // An event this timeline does not know yet: its fields as they stand.
    std::string out;
    for (const auto& [key, value] : j.items()) {
        if (key == "t" || key == "frame" || key == "ev") continue;
        if (!out.empty()) out += "  ";
        out += key + "=" + (value.is_string() ? value.get<std::string>() : value.dump());
    }
    return out;
}

}  // namespace

std::string prettyDetails(std::string_view jsonLine) {
    Json j = Json::parse(jsonLine, nullptr, false);
    if (!j.is_object()) return std::string(jsonLine);
    return details(j, text(j, "ev"));
}

void PrettyTrace::write(double time, std::int64_t frame, std::string_view ev, const std::string& details) {
    char buf[64];
    if (!any_ || frame != lastFrame_) {
        const std::string f = "f" + std::to_string(frame);
        std::snprintf(buf, sizeof buf, "%10.3f  %-7s ", time, f.c_str());
    } else {
        std::snprintf(buf, sizeof buf, "%10s  %-7s ", "", "");
    }
    std::string line = buf;
    line += ev;
    if (!details.empty()) {
        if (ev.size() < 11) line.append(11 - ev.size(), ' ');
        line += ' ';
        line += details;
    }
    out_ << line << '\n';
    any_ = true;
    lastFrame_ = frame;
}

void PrettyTrace::line(std::string_view jsonLine) {
    Json j = Json::parse(jsonLine, nullptr, false);
    if (!j.is_object() || !j.contains("t") || !j["t"].is_number() || !j.contains("frame") ||
        !j["frame"].is_number_integer()) {
        out_ << jsonLine << '\n';
        return;
    }
    const std::string ev = text(j, "ev");
    write(j["t"].get<double>(), j["frame"].get<std::int64_t>(), ev, details(j, ev));
}

void PrettyTrace::end(double time, std::int64_t frame, std::string_view why) {
    write(time, frame, "end", std::string(why));
}

}  // namespace ll
