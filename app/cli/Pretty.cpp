/*
 * Renders JSON trace lines as an aligned timeline. Each line is parsed, its event name picks which
 * fields to show and in what form, and a common writer lays out the time, frame, event and detail
 * columns. The writer remembers the last frame shown, so lines must arrive in run order for the
 * blanked time column to read correctly. Input that is not a usable trace object is passed through
 * unchanged.
 */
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

// An object's members by their place. (Members are walked by index: comparing RapidJSON's iterators
// is ambiguous in C++20.)
const rapidjson::Value::Member& memberAt(const Value& object, rapidjson::SizeType i) { return object.MemberBegin()[i]; }

// The view points into the parsed document and must not outlive it.
std::string_view nameOf(const rapidjson::Value::Member& m) { return {m.name.GetString(), m.name.GetStringLength()}; }

// An object's value for a key, or nothing.
const Value* member(const Value& object, std::string_view key) {
    // A linear search: with a repeated key the first one wins. A key whose value is JSON null
    // still returns a pointer; only an absent key gives nullptr.
    for (rapidjson::SizeType i = 0; i < object.MemberCount(); ++i)
        if (nameOf(memberAt(object, i)) == key) return &memberAt(object, i).value;
    return nullptr;
}

// A value as compact JSON, its numbers as the core writes them back.
void appendCompact(std::string& out, const Value& v) {
    // The order of the number tests matters. Integers are tried first, unsigned and then negative,
    // so that large ones keep every digit; going through a double would round those above 2^53.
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
        for (rapidjson::SizeType i = 0; i < v.MemberCount(); ++i) {
            if (i) out += ',';
            appendJsonText(out, nameOf(memberAt(v, i)));
            out += ':';
            appendCompact(out, memberAt(v, i).value);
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

// Only a string at the top loses its quotes; strings inside an array or object keep them through
// dump.
std::string plain(const Value& v) { return v.IsString() ? std::string(v.GetString(), v.GetStringLength()) : dump(v); }

// A missing field shows as "?" so that the timeline line still appears.
std::string text(const Json& j, const char* key) {
    const Value* v = member(j, key);
    return v ? plain(*v) : "?";
}

// A missing field or one that is not a boolean reads as false.
bool flag(const Json& j, const char* key) {
    const Value* v = member(j, key);
    return v && v->IsBool() && v->GetBool();
}

// A trace line read as an object, or anything else when it is not one.
bool parseLine(std::string_view line, Json& j) {
    // Full precision rounds decimals correctly, and the iterative parser does not use call stack
    // for nested input.
    j.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag>(line.data(), line.size());
    return !j.HasParseError() && j.IsObject();
}

// Picks the fields by event name and joins them with two spaces: a tap with obj "Canvas/ABC" and
// ok true becomes "Canvas/ABC  ok". The event column is written elsewhere, so events with nothing
// to add return an empty string.
std::string details(const Json& j, const std::string& ev) {
    std::string obj = member(j, "obj") ? text(j, "obj") : std::string();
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
        // The array [1,2] comes out as "[1, 2]"; a missing or non-array value leaves "[]".
        if (const Value* value = member(j, "value"); value && value->IsArray())
            for (rapidjson::SizeType i = 0; i < value->Size(); ++i) v += (i ? ", " : "") + dump((*value)[i]);
        return obj + "  " + v + "]";
    }
    if (ev == "destroy") return obj;
    if (ev == "ask") return text(j, "item") + "  " + text(j, "round") + "  of " + text(j, "choices");
    if (ev == "answer")
        return text(j, "item") + "  " + text(j, "round") + "  " + (flag(j, "right") ? "right" : "wrong") +
               (member(j, "level") ? "  level " + text(j, "level") : std::string());
    if (ev == "hint") return text(j, "item") + "  " + text(j, "kind");
    if (ev == "count") return text(j, "item") + "  counted " + text(j, "n");
    // An event this timeline does not know yet: its fields as they stand.
    std::string out;
    // Fields a and n with values "b" and 2 give "a=b  n=2". The three skipped keys already have
    // columns of their own.
    for (rapidjson::SizeType i = 0; i < j.MemberCount(); ++i) {
        const std::string key(nameOf(memberAt(j, i)));
        if (key == "t" || key == "frame" || key == "ev") continue;
        if (!out.empty()) out += "  ";
        out += key + "=" + plain(memberAt(j, i).value);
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
    // any_ makes the first line show its time whatever its frame number is. Both formats fill 20
    // characters, 10 + 2 + 7 + 1, so events line up as long as time and frame fit their columns.
    if (!any_ || frame != lastFrame_) {
        const std::string f = "f" + std::to_string(frame);
        std::snprintf(buf, sizeof buf, "%10.3f  %-7s ", time, f.c_str());
    } else {
        std::snprintf(buf, sizeof buf, "%10s  %-7s ", "", "");
    }
    std::string line = buf;
    line += ev;
    if (!details.empty()) {
        // Pads the event name to 11 characters plus one space, and only when details follow, so
        // short lines carry no trailing blanks.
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
    const Value* t = parseLine(jsonLine, j) ? member(j, "t") : nullptr;
    const Value* frame = t ? member(j, "frame") : nullptr;
    // Passing the line through leaves lastFrame_ alone, so the next event of the same frame still
    // has its time left blank.
    if (!t || !t->IsNumber() || !frame || !(frame->IsInt64() || frame->IsUint64())) {
        out_ << jsonLine << '\n';
        return;
    }
    const std::string ev = text(j, "ev");
    // The unsigned branch is reached only by values too large for a signed 64-bit integer.
    write(t->GetDouble(), frame->IsInt64() ? frame->GetInt64() : static_cast<std::int64_t>(frame->GetUint64()), ev,
          details(j, ev));
}

void PrettyTrace::end(double time, std::int64_t frame, std::string_view why) {
    // Shares the writer with the events, so when the run ends in the last frame shown, the time is
    // not repeated.
    write(time, frame, "end", std::string(why));
}

}  // namespace ll
