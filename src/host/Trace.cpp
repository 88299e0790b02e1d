/*
 * Builds each traced event as one line of JSON and hands it to the sink. The inline calls in the
 * header check that a sink is set before they reach an event method here, which calls head(), adds
 * its fields and ends with finish(). These steps all append to the shared line_, so their order is
 * the order of the bytes, and one line must be finished before the next begins. The static number
 * and string helpers work apart from that buffer.
 */
#include "host/Trace.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/FloatText.h"
#include "host/Object.h"

namespace ll {

std::string Trace::number(float value) {
    char buffer[kFloatTextSize];
    return std::string(floatText(value, buffer));
}

std::optional<double> Trace::parseNumber(std::string_view text) {
    // Only digits, one sign in front or after an exponent mark, a point and an exponent mark: no
    // spaces, hex, "inf" or "nan", which strtod would take.
    if (text.empty() || text.size() > 64) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A sign may also follow an exponent mark: "1e-3" passes, "1-3" does not.
        const bool sign = (c == '-' || c == '+') && (i == 0 || text[i - 1] == 'e' || text[i - 1] == 'E');
        if (!(c >= '0' && c <= '9') && c != '.' && c != 'e' && c != 'E' && !sign) return std::nullopt;
    }
    // The loop lets a leading plus through, so it is refused here; "1e+3" still passes.
    if (text[0] == '+') return std::nullopt;
    // strtod needs a terminated string, which a view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // The loop checks characters, not their arrangement: for "1.2.3" strtod stops after "1.2",
    // short of the end, so the text is refused. "1e999" is read whole but overflows to infinity.
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

namespace {

// Appends the JSON string body of `text` (without its quotes).
void appendEscaped(std::string& out, std::string_view text) {
    // Unsigned, so that bytes of 0x80 and up (UTF-8 sequences) don't turn negative and pass for
    // control characters below.
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
}

// Recurses to the root first, so names come out from the top down, as in Object::path() but
// without a temporary string.
void appendPathOf(std::string& out, const Object& o) {
    if (const Object* parent = o.parent()) {
        appendPathOf(out, *parent);
        out += '/';
    }
    appendEscaped(out, o.name());
}

}  // namespace

std::string Trace::quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    appendEscaped(out, text);
    out += '"';
    return out;
}

void Trace::head(std::string_view ev, const Object* o) {
    // Three decimals of the frame's time, computed in integers so no platform rounds differently.
    const long long millis = std::llround(time_ * 1000.0);
    char buf[96];
    // The zero padding keeps three decimals: 2.05 s is 2050 ms, written as 2.050. The buffer
    // exceeds the longest possible result, so n is the full length.
    const int n = std::snprintf(buf, sizeof buf, "{\"t\":%lld.%03lld,\"frame\":%lld,\"ev\":\"", millis / 1000,
                                millis % 1000, static_cast<long long>(frame_));
    // Assigning drops the previous line but keeps the buffer's room.
    line_.assign(buf, static_cast<std::size_t>(n));
    line_ += ev;
    line_ += '"';
    if (o) {
        key("obj");
        path(*o);
    }
}

// Names go in unescaped, so they must be plain text. The leading comma relies on head() having
// written the first fields.
void Trace::key(std::string_view name) {
    line_ += ",\"";
    line_ += name;
    line_ += "\":";
}

void Trace::text(std::string_view text) {
    line_ += '"';
    appendEscaped(line_, text);
    line_ += '"';
}

void Trace::path(const Object& o) {
    line_ += '"';
    appendPathOf(line_, o);
    line_ += '"';
}

void Trace::decimal(float value) {
    char buffer[kFloatTextSize];
    line_ += floatText(value, buffer);
}

void Trace::finish() {
    line_ += '}';
    // The sink gets a view of line_, which the next event overwrites: it must copy what it wants
    // to keep. Calling an empty sink would throw, hence the on() checks in the header.
    sink_(line_);
}

void Trace::emit(std::string_view ev, std::initializer_list<Field> fields) {
    head(ev);
    for (const Field& f : fields) {
        key(f.key);
        text(f.text);
    }
    finish();
}

void Trace::objectEvent(std::string_view ev, const Object& o, std::string_view name, std::string_view value) {
    head(ev, &o);
    // An empty name means no extra field, as for destroy; an empty value is still written, as "".
    if (!name.empty()) {
        key(name);
        text(value);
    }
    finish();
}

void Trace::tapEvent(const Object& o, bool ok) {
    head("tap", &o);
    line_ += ok ? ",\"ok\":true" : ",\"ok\":false";
    finish();
}

void Trace::audioEvent(const Object& o, std::string_view clip, bool playing, std::string_view why) {
    head("audio", &o);
    key("clip");
    text(clip);
    line_ += playing ? ",\"playing\":true" : ",\"playing\":false";
    key("why");
    text(why);
    finish();
}

void Trace::volumeEvent(const Object& o, float value) {
    head("volume", &o);
    key("value");
    decimal(value);
    finish();
}

void Trace::flagEvent(std::string_view ev, const Object& o, bool enabled) {
    head(ev, &o);
    line_ += enabled ? ",\"enabled\":true" : ",\"enabled\":false";
    finish();
}

void Trace::scaleEvent(const Object& o, Vec3 v) {
    head("scale", &o);
    key("value");
    line_ += '[';
    decimal(v.x);
    line_ += ',';
    decimal(v.y);
    line_ += ',';
    decimal(v.z);
    line_ += ']';
    finish();
}

void Trace::askEvent(const Object& item, std::string_view round, int choices) {
    // No object is passed to head(), so the path appears under "item" rather than "obj".
    head("ask");
    key("item");
    path(item);
    key("round");
    text(round);
    key("choices");
    integer(choices);
    finish();
}

void Trace::answerEvent(const Object& item, std::string_view round, bool right, int newLevel) {
    head("answer");
    key("item");
    path(item);
    key("round");
    text(round);
    line_ += right ? ",\"right\":true" : ",\"right\":false";
    // A level of 0 leaves the key out altogether; 3 adds "level":3.
    if (newLevel > 0) {
        key("level");
        integer(newLevel);
    }
    finish();
}

void Trace::countEvent(const Object& item, int n) {
    head("count");
    key("item");
    path(item);
    key("n");
    integer(n);
    finish();
}

// An event about a game item (`item` its path, as ask and answer) with one text field.
void Trace::strokeEvent(const Object& item, int stroke, int done) {
    head("stroke");
    key("item");
    path(item);
    key("stroke");
    integer(stroke);
    key("done");
    integer(done);
    finish();
}

void Trace::tracedEvent(const Object& item) {
    head("traced");
    key("item");
    path(item);
    finish();
}

void Trace::objectField(std::string_view ev, const Object& item, std::string_view name, std::string_view value) {
    head(ev);
    key("item");
    path(item);
    key(name);
    text(value);
    finish();
}

void Trace::integer(int value) {
    // A 32-bit int takes at most 11 characters, sign included, so it fits; on an error nothing
    // would be appended.
    char buf[16];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    line_.append(buf, ec == std::errc() ? end : buf);
}

}  // namespace ll
