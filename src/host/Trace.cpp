#include "host/Trace.h"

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
        const bool sign = (c == '-' || c == '+') && (i == 0 || text[i - 1] == 'e' || text[i - 1] == 'E');
        if (!(c >= '0' && c <= '9') && c != '.' && c != 'e' && c != 'E' && !sign) return std::nullopt;
    }
    if (text[0] == '+') return std::nullopt;
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string Trace::quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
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
    out += '"';
    return out;
}

std::string Trace::head(std::string_view ev) const {
    // Three decimals of the frame's time, computed in integers so no platform rounds differently.
    const long long millis = std::llround(time_ * 1000.0);
    char buf[96];
    std::snprintf(buf, sizeof buf, "{\"t\":%lld.%03lld,\"frame\":%lld,\"ev\":\"", millis / 1000, millis % 1000,
                  static_cast<long long>(frame_));
    std::string line(buf);
    line += ev;
    line += '"';
    return line;
}

void Trace::finish(std::string& line) const {
    line += '}';
    sink_(line);
}

void Trace::emit(std::string_view ev, std::initializer_list<Field> fields) {
    std::string line = head(ev);
    for (const Field& f : fields) {
        line += ",\"";
        line += f.key;
        line += "\":";
        line += quoted(f.text);
    }
    finish(line);
}

void Trace::objectEvent(std::string_view ev, const Object& o, std::string_view key, std::string_view text) {
    std::string line = head(ev);
    line += ",\"obj\":" + quoted(o.path());
    if (!key.empty()) {
        line += ",\"";
        line += key;
        line += "\":" + quoted(text);
    }
    finish(line);
}

void Trace::tapEvent(const Object& o, bool ok) {
    std::string line = head("tap");
    line += ",\"obj\":" + quoted(o.path());
    line += ok ? ",\"ok\":true" : ",\"ok\":false";
    finish(line);
}

void Trace::audioEvent(const Object& o, std::string_view clip, bool playing, std::string_view why) {
    std::string line = head("audio");
    line += ",\"obj\":" + quoted(o.path());
    line += ",\"clip\":" + quoted(clip);
    line += playing ? ",\"playing\":true" : ",\"playing\":false";
    line += ",\"why\":" + quoted(why);
    finish(line);
}

void Trace::volumeEvent(const Object& o, float value) {
    std::string line = head("volume");
    line += ",\"obj\":" + quoted(o.path());
    line += ",\"value\":" + number(value);
    finish(line);
}

void Trace::flagEvent(std::string_view ev, const Object& o, bool enabled) {
    std::string line = head(ev);
    line += ",\"obj\":" + quoted(o.path());
    line += enabled ? ",\"enabled\":true" : ",\"enabled\":false";
    finish(line);
}

void Trace::scaleEvent(const Object& o, Vec3 v) {
    std::string line = head("scale");
    line += ",\"obj\":" + quoted(o.path());
    line += ",\"value\":[" + number(v.x) + "," + number(v.y) + "," + number(v.z) + "]";
    finish(line);
}

void Trace::askEvent(const Object& item) {
    std::string line = head("ask");
    line += ",\"item\":" + quoted(item.path());
    finish(line);
}

void Trace::answerEvent(const Object& item, bool right) {
    std::string line = head("answer");
    line += ",\"item\":" + quoted(item.path());
    line += right ? ",\"right\":true" : ",\"right\":false";
    finish(line);
}

}  // namespace ll
