#include "host/Diagnostics.h"

#include <cstdio>

#include "host/Object.h"

namespace ll {

namespace {

// The length of the well-formed UTF-8 character at the start of `s`, or 0 when its first byte
// starts none (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
std::size_t utf8Length(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = byte(0);
    if (b < 0x80) return 1;
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
    if (b >= 0xc2 && b <= 0xdf) {
        n = 2;
    } else if (b >= 0xe0 && b <= 0xef) {
        n = 3;
        if (b == 0xe0) low = 0xa0;
        if (b == 0xed) high = 0x9f;
    } else if (b >= 0xf0 && b <= 0xf4) {
        n = 4;
        if (b == 0xf0) low = 0x90;
        if (b == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    if (s.size() < n || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
    return n;
}

// Appends `text` escaped; with `quotes`, '"' and '\\' too. Stops before the character that would
// take it past `limit` bytes of input and returns how many it took.
std::size_t appendEscaped(std::string& out, std::string_view text, bool quotes, std::size_t limit) {
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t n = utf8Length(text.substr(i));
        if (i + (n ? n : 1) > limit) break;
        char buf[8];
        if (n == 0) {
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else if ((n == 2 && c == 0xc2 && text[i + 1] == '\x85') ||
                   (n == 3 && c == 0xe2 && text[i + 1] == '\x80' && (text[i + 2] == '\xa8' || text[i + 2] == '\xa9'))) {
            // The other line breaks of Unicode (NEL, line and paragraph separators).
            std::snprintf(buf, sizeof buf, "\\u%04x", c == 0xc2 ? 0x85u : text[i + 2] == '\xa8' ? 0x2028u : 0x2029u);
            out += buf;
        } else if (quotes && (c == '"' || c == '\\')) {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            out.append(text.substr(i, n));
        }
        i += n ? n : 1;
    }
    return i;
}

}  // namespace

std::string quoteForMessage(std::string_view text, std::size_t limit) {
    std::string out = "\"";
    const std::size_t taken = appendEscaped(out, text, true, limit);
    out += '"';
    if (taken < text.size()) out += "...";
    return out;
}

std::string oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, text, false, text.size());
    return out;
}

void Diagnostics::add(std::string_view place, std::string_view message) {
    std::string line = oneLine(file_.empty() ? std::string_view("<scene>") : std::string_view(file_));
    line += ": ";
    line += oneLine(place.empty() ? std::string_view("(scene)") : place);
    line += ": ";
    line += oneLine(message);
    lines_.push_back(std::move(line));
}

void Diagnostics::error(std::string_view place, std::string_view message) {
    add(place, message);
    ++errors_;
}

void Diagnostics::error(const Object& where, std::string_view message) { error(where.path(), message); }

void Diagnostics::warning(std::string_view place, std::string_view message) { add(place, message); }

void Diagnostics::warning(const Object& where, std::string_view message) { warning(where.path(), message); }

}  // namespace ll
