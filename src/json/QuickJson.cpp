#include "json/QuickJson.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ll {

namespace {

// Deeper than this, the thorough reader (which keeps its levels on the heap, not the stack) reads
// the text instead.
constexpr int kMaxDepth = 256;

// The bytes that end a run of plain text characters: the closing quote, an escape, a control
// character (which must be escaped) and the start of a character beyond ASCII.
constexpr auto kEndsPlainText = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = c == '"' || c == '\\' || c < 0x20 || c >= 0x80;
    return table;
}();

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

class QuickReader {
public:
    QuickReader(std::string_view text, JsonDocument& doc, bool infinityPastRange)
        : p_(text.data()),
          end_(text.data() + text.size()),
          build_(doc, text.size()),
          infinityPastRange_(infinityPastRange) {}

    bool readDocument() {
        skipSpace();
        JsonValue root;
        if (!readValue(root, 0)) return false;
        skipSpace();
        build_.setRoot(root);
        return p_ == end_;
    }

private:
    const char* p_;
    const char* end_;
    JsonBuilder build_;
    bool infinityPastRange_;
    std::string unescaped_;  // a text with escapes, put together before it is kept

    // Blanks, eight at a time where a word holds them: files are indented with runs of blanks.
    void skipSpace() {
        while (p_ != end_) {
            if constexpr (std::endian::native == std::endian::little) {
                if (end_ - p_ >= 8) {
                    std::uint64_t word;
                    std::memcpy(&word, p_, sizeof word);
                    const std::uint64_t notBlank = word ^ 0x2020202020202020ull;
                    if (notBlank == 0) {
                        p_ += 8;
                        continue;
                    }
                    p_ += std::countr_zero(notBlank) / 8;  // the blanks before the first other byte
                }
            }
            const char c = *p_;
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
            ++p_;
        }
    }
    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    bool readValue(JsonValue& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{': return readObject(out, depth + 1);
            case '[': return readArray(out, depth + 1);
            case '"': return readString(out);
            case 't':
                if (!literal("true")) return false;
                out = JsonBuilder::boolean(true);
                return true;
            case 'f':
                if (!literal("false")) return false;
                out = JsonBuilder::boolean(false);
                return true;
            case 'n':
                if (!literal("null")) return false;
                out = JsonBuilder::null();
                return true;
            default: return readNumber(out);
        }
    }

    bool readObject(JsonValue& out, int depth) {
        if (depth > kMaxDepth) return false;
        ++p_;
        const std::size_t mark = build_.start(), keyMark = build_.keyStart();
        skipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return build_.object(mark, keyMark, out);
        }
        for (;;) {
            if (p_ == end_ || *p_ != '"') return false;
            JsonValue key, value;
            if (!readString(key)) return false;
            skipSpace();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            skipSpace();
            if (!readValue(value, depth)) return false;
            build_.add(key.text(), value);
            skipSpace();
            if (p_ == end_) return false;
            if (*p_ == '}') {
                ++p_;
                // A key given twice is left to the thorough reader, which names it.
                return build_.object(mark, keyMark, out);
            }
            if (*p_ != ',') return false;
            ++p_;
            skipSpace();
        }
    }

    bool readArray(JsonValue& out, int depth) {
        if (depth > kMaxDepth) return false;
        ++p_;
        const std::size_t mark = build_.start();
        skipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            out = build_.array(mark);
            return true;
        }
        for (;;) {
            JsonValue element;
            if (!readValue(element, depth)) return false;
            build_.add(element);
            skipSpace();
            if (p_ == end_) return false;
            if (*p_ == ']') {
                ++p_;
                out = build_.array(mark);
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            skipSpace();
        }
    }

    // Four hex digits of a \u escape.
    bool readHex4(std::uint32_t& value) {
        if (end_ - p_ < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            std::uint32_t digit;
            if (c >= '0' && c <= '9')
                digit = static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return false;
            value = value * 16 + digit;
        }
        return true;
    }

    static void appendUtf8(std::string& s, std::uint32_t cp) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool readEscape(std::string& s) {
        if (p_ == end_) return false;
        const char c = *p_++;
        switch (c) {
            case '"': s += '"'; return true;
            case '\\': s += '\\'; return true;
            case '/': s += '/'; return true;
            case 'b': s += '\b'; return true;
            case 'f': s += '\f'; return true;
            case 'n': s += '\n'; return true;
            case 'r': s += '\r'; return true;
            case 't': s += '\t'; return true;
            case 'u': {
                std::uint32_t cp;
                if (!readHex4(cp)) return false;
                if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low surrogate on its own
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    std::uint32_t low;
                    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                    p_ += 2;
                    if (!readHex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(s, cp);
                return true;
            }
            default: return false;
        }
    }

    // One character of UTF-8 beyond ASCII, as RFC 3629 allows it (no overlong form, no surrogate,
    // nothing past U+10FFFF), stepped over.
    bool checkMultibyte() {
        const auto byte = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
        const auto in = [](unsigned char b, unsigned char lo, unsigned char hi) { return b >= lo && b <= hi; };
        const unsigned char lead = byte(0);
        std::ptrdiff_t length;
        unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
        if (in(lead, 0xC2, 0xDF))
            length = 2;
        else if (lead == 0xE0)
            length = 3, lo = 0xA0;
        else if (in(lead, 0xE1, 0xEC) || in(lead, 0xEE, 0xEF))
            length = 3;
        else if (lead == 0xED)
            length = 3, hi = 0x9F;
        else if (lead == 0xF0)
            length = 4, lo = 0x90;
        else if (in(lead, 0xF1, 0xF3))
            length = 4;
        else if (lead == 0xF4)
            length = 4, hi = 0x8F;
        else
            return false;
        if (end_ - p_ < length || !in(byte(1), lo, hi)) return false;
        for (std::ptrdiff_t i = 2; i < length; ++i)
            if (!in(byte(i), 0x80, 0xBF)) return false;
        p_ += length;
        return true;
    }

    // Steps over characters that stand for themselves in a text, eight at a time where a word
    // holds only such: the first byte that is a quote, a backslash, a control character or beyond
    // ASCII is found with bit arithmetic (a borrow can only mark bytes after the first true one).
    void skipPlainText() {
        if constexpr (std::endian::native == std::endian::little) {
            constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
            while (end_ - p_ >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p_, sizeof word);
                const auto zeroByte = [&](std::uint64_t v) { return (v - ones) & ~v & highs; };
                const std::uint64_t stop = zeroByte(word ^ (ones * '"')) | zeroByte(word ^ (ones * '\\')) |
                                           ((word - ones * 0x20) & ~word & highs) | (word & highs);
                if (stop != 0) {
                    p_ += std::countr_zero(stop) / 8;
                    return;
                }
                p_ += 8;
            }
        }
        while (p_ != end_ && !kEndsPlainText[static_cast<unsigned char>(*p_)]) ++p_;
    }

    // A text without escapes stays a view into the source; one with escapes is put together and
    // kept in the document.
    bool readString(JsonValue& out) {
        ++p_;  // the opening quote
        const char* first = p_;
        bool escaped = false;
        for (;;) {
            const char* run = p_;
            skipPlainText();
            if (escaped) unescaped_.append(run, static_cast<std::size_t>(p_ - run));
            if (p_ == end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out = escaped ? build_.text(unescaped_)
                              : JsonBuilder::textView(std::string_view(first, static_cast<std::size_t>(p_ - first)));
                ++p_;
                return true;
            }
            if (c == '\\') {
                if (!escaped) {
                    unescaped_.assign(first, static_cast<std::size_t>(p_ - first));
                    escaped = true;
                }
                ++p_;
                if (!readEscape(unescaped_)) return false;
            } else if (c >= 0x80) {
                const char* at = p_;
                if (!checkMultibyte()) return false;
                if (escaped) unescaped_.append(at, static_cast<std::size_t>(p_ - at));
            } else {
                return false;  // a control character, which must be escaped
            }
        }
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // "-"? digits ("." digits)? with no exponent, at most 15 digits in all: exactly the digits'
    // whole number over a power of ten.
    static bool exactDecimal(const char* p, const char* end, double& out) {
        const bool negative = *p == '-';
        if (negative) ++p;
        std::uint64_t digits = 0;
        int count = 0, fraction = 0;
        bool inFraction = false;
        for (; p != end; ++p) {
            if (*p == '.') {
                inFraction = true;
                continue;
            }
            if (!isDigit(*p) || ++count > 15) return false;
            digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
            if (inFraction) ++fraction;
        }
        const double value = static_cast<double>(digits) / kExactPowersOfTen[fraction];
        out = negative ? -value : value;
        return true;
    }

    // A number as the grammar has it; a whole one without a sign is unsigned, with a minus signed,
    // and any with a fraction or an exponent a double, as the thorough reader types them. A whole
    // number too large for its type (a double there) and a double past the largest (a fault) are
    // left to the thorough reader.
    bool readNumber(JsonValue& out) {
        const char* start = p_;
        bool negative = false, whole = true;
        if (p_ != end_ && *p_ == '-') {
            negative = true;
            ++p_;
        }
        if (p_ == end_ || !isDigit(*p_)) return false;
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && isDigit(*p_)) ++p_;
        }
        if (p_ != end_ && *p_ == '.') {
            whole = false;
            ++p_;
            if (p_ == end_ || !isDigit(*p_)) return false;
            while (p_ != end_ && isDigit(*p_)) ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            whole = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !isDigit(*p_)) return false;
            while (p_ != end_ && isDigit(*p_)) ++p_;
        }
        // (A whole number too large for its type is a double, as the thorough reader makes it.)
        if (whole && negative) {
            std::int64_t n;
            const auto [at, ec] = std::from_chars(start, p_, n);
            if (ec == std::errc() && at == p_) {
                out = JsonBuilder::number(n);
                return true;
            }
            if (!infinityPastRange_) return false;
        } else if (whole) {
            std::uint64_t n;
            const auto [at, ec] = std::from_chars(start, p_, n);
            if (ec == std::errc() && at == p_) {
                out = JsonBuilder::number(n);
                return true;
            }
            if (!infinityPastRange_) return false;
        }
        // A decimal of at most 15 digits with a short fraction is their whole number divided by a
        // power of ten, both exact in a double: the one division rounds as strtod rounds.
        if (double d; exactDecimal(start, p_, d)) {
            out = JsonBuilder::number(d);
            return true;
        }
        // Otherwise strtod, as the thorough reader converts (so an underflow gives the same tiny
        // value or zero), on a copy that ends in a NUL (on the stack, unless the number is very long).
        const auto length = static_cast<std::size_t>(p_ - start);
        char shortToken[64];
        std::string longToken;
        char* token = shortToken;
        if (length >= sizeof shortToken) {
            longToken.assign(start, length);
            token = longToken.data();
        } else {
            std::memcpy(token, start, length);
            token[length] = '\0';
        }
        char* at = nullptr;
        const double d = std::strtod(token, &at);
        if (at != token + length || (!std::isfinite(d) && !infinityPastRange_)) return false;
        out = JsonBuilder::number(d);
        return true;
    }
};

}  // namespace

bool readJsonQuickly(std::string_view text, JsonDocument& out, bool infinityPastRange) {
    return QuickReader(text, out, infinityPastRange).readDocument();
}

}  // namespace ll
