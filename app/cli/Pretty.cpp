#include "Pretty.h"

#include <cstdio>
#include <ostream>

#include <rapidjson/document.h>

#include "json/JsonText.h"

namespace ll {

namespace {

// A trace line's object: its members in the order the line gives them.
using Json = rapidjson::Document;
using Value = rapidjson::Value;

// A value as compact JSON, its numbers as the core writes them back.
void appendCompact(std::string& out, const Value& v) {
    if (v.IsString()) {
        appendJsonText(out, std::string_view(v.GetString(), v.GetStringLength()));
    } else if (v.IsUint64()) {
        out += std::to_string(v.GetUint64());
    } else if (v.IsInt64()) {
        out += std::to_string(v.GetInt64());
    } else if (v.IsNumber()) {
        appendJsonNumber(out, v.GetDouble());
    } else if (v.IsBool()) {
        out += v.GetBool() ? "true" : "false";
    } else if (v.IsArray()) {
        out += '[';
        for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
            if (i) out += ',';
            appendCompact(out, v[i]);
        }
        out += ']';
    } else if (v.IsObject()) {
        out += '{';
        bool first = true;
        for (const auto& m : v.GetObject()) {
            if (!first) out += ',';
            first = false;
            appendJsonText(out, std::string_view(m.name.GetString(), m.name.GetStringLength()));
            out += ':';
            appendCompact(out, m.value);
        }
        out += '}';
    } else {
        out += "null";
    }
}

std::string dump(const Value& v) {
    std::string out;
    appendCompact(out, v);
    return out;
}

std::string plain(const Value& v) { return v.IsString() ? std::string(v.GetString(), v.GetStringLength()) : dump(v); }

std::string text(const Json& j, const char* key) {
    auto it = j.FindMember(key);
    if (it == j.MemberEnd()) return "?";
    return plain(it->value);
}

bool flag(const Json& j, const char* key) {
    auto it = j.FindMember(key);
    return it != j.MemberEnd() && it->value.IsBool() && it->value.GetBool();
}

// A trace line read as an object, or anything else when it is not one.
bool parseLine(std::string_view line, Json& j) {
    j.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag>(line.data(), line.size());
    return !j.HasParseError() && j.IsObject();
}

std::string details(const Json& j, const std::string& ev) {
    const std::string obj = j.HasMember("obj") ? text(j, "obj") : std::string();
    if (ev == "scene") return text(j, "name");
    if (ev == "load") return text(j, "name") + " (" + text(j, "mode") + ")";
    if (ev == "tap") return obj + "  " + (flag(j, "ok") ? "ok" : "ignored");
    if (ev == "back" || ev == "quit" || ev == "parents") return {};
    if (ev == "play" || ev == "enter") return obj + "  " + text(j, "state");
    if (ev == "transition") return obj + "  " + text(j, "name");
    if (ev == "audio")
        return obj + "  " + text(j, "clip") + "  " + (flag(j, "playing") ? "starts" : "stops") + " (" +
               text(j, "why") + ")";
    if (ev == "volume") return obj + "  " + text(j, "value");
    if (ev == "button" || ev == "image") return obj + "  " + (flag(j, "enabled") ? "on" : "off");
    if (ev == "scale") {
        std::string v = "[";
        if (auto it = j.FindMember("value"); it != j.MemberEnd() && it->value.IsArray())
            for (rapidjson::SizeType i = 0; i < it->value.Size(); ++i) v += (i ? ", " : "") + dump(it->value[i]);
        return obj + "  " + v + "]";
    }
    if (ev == "destroy") return obj;
    if (ev == "ask") return text(j, "item");
    if (ev == "answer") return text(j, "item") + "  " + (flag(j, "right") ? "right" : "wrong");
    // An event this timeline does not know yet: its fields as they stand.
    std::string out;
    for (const auto& m : j.GetObject()) {
        const std::string key(m.name.GetString(), m.name.GetStringLength());
        if (key == "t" || key == "frame" || key == "ev") continue;
        if (!out.empty()) out += "  ";
        out += key + "=" + plain(m.value);
    }
    return out;
}

}  // namespace

std::string prettyDetails(std::string_view jsonLine) {
    Json j;
    if (!parseLine(jsonLine, j)) return std::string(jsonLine);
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
    Json j;
    const auto t = parseLine(jsonLine, j) ? j.FindMember("t") : j.MemberEnd();
    const auto frame = t != j.MemberEnd() ? j.FindMember("frame") : j.MemberEnd();
    if (t == j.MemberEnd() || !t->value.IsNumber() || frame == j.MemberEnd() ||
        !(frame->value.IsInt64() || frame->value.IsUint64())) {
        out_ << jsonLine << '\n';
        return;
    }
    const std::string ev = text(j, "ev");
    write(t->value.GetDouble(), frame->value.IsInt64() ? frame->value.GetInt64() : static_cast<std::int64_t>(frame->value.GetUint64()), ev, details(j, ev));
}

void PrettyTrace::end(double time, std::int64_t frame, std::string_view why) { write(time, frame, "end", std::string(why)); }

}  // namespace ll
