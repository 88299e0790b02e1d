#include "json/StrictJson.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "host/Diagnostics.h"
#include "json/JsonFaultWords.h"

namespace ll::jsonread {

// A copy of a text that ends in a NUL, as RapidJSON reads it: in place, each text decoded over
// its own bytes, and each byte's place in the text. The reader copies such a stream while it reads
// a text or a number, so during those events the stream still stands at the token's first byte,
// which is what the fault messages need.
class TextStream {
public:
    using Ch = char;
    TextStream(char* copy, std::size_t from) : begin_(copy), p_(copy + from) {}
    char Peek() const { return *p_; }
    char Take() { return *p_++; }
    std::size_t Tell() const { return static_cast<std::size_t>(p_ - begin_); }
    char* PutBegin() { return out_ = p_; }
    void Put(char c) { *out_++ = c; }
    void Flush() {}
    std::size_t PutEnd(char* begin) { return static_cast<std::size_t>(out_ - begin); }

private:
    char* begin_;
    char* p_;
    char* out_ = nullptr;
};

}  // namespace ll::jsonread

#include <rapidjson/reader.h>

namespace rapidjson {
template <>
struct StreamTraits<ll::jsonread::TextStream> {
    enum { copyOptimization = 1 };
};
}  // namespace rapidjson

namespace ll {

using jsonfault::Wanted;
using jsonread::TextStream;

namespace {

// Numbers reach the handler as their text, and are converted here as the app has always
// converted them: see toNumber.
constexpr unsigned kStrictFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseInsituFlag |
                                  rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag;

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "-"? digits ("." digits)? with no exponent, at most 15 digits in all: exactly the digits' whole
// number over a power of ten, which the one division rounds as strtod rounds.
bool exactDecimal(std::string_view s, double& out) {
    std::size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) ++i;
    std::uint64_t digits = 0;
    int count = 0, fraction = 0;
    bool inFraction = false;
    for (; i < s.size(); ++i) {
        if (s[i] == '.') {
            inFraction = true;
            continue;
        }
        if (!isDigit(s[i]) || ++count > 15) return false;
        digits = digits * 10 + static_cast<std::uint64_t>(s[i] - '0');
        if (inFraction) ++fraction;
    }
    const double value = static_cast<double>(digits) / kExactPowersOfTen[fraction];
    out = negative ? -value : value;
    return true;
}

// A number of the grammar: a whole one without a sign is unsigned, with a minus signed, and one
// with a fraction or an exponent, or a whole one too large for its type, a double (strtod's, so an
// underflow gives the same tiny value or zero everywhere). False for a double past the largest,
// unless such numbers are read as infinities.
bool toNumber(std::string_view s, bool infinityPastRange, JsonValue& out) {
    if (s.find_first_of(".eE") == std::string_view::npos) {
        if (s[0] == '-') {
            std::int64_t n;
            const auto [at, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
            if (ec == std::errc() && at == s.data() + s.size()) {
                out = JsonBuilder::number(n);
                return true;
            }
        } else {
            std::uint64_t n;
            const auto [at, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
            if (ec == std::errc() && at == s.data() + s.size()) {
                out = JsonBuilder::number(n);
                return true;
            }
        }
    }
    double d;
    if (!exactDecimal(s, d)) {
        char shortToken[64];
        std::string longToken;
        char* token = shortToken;
        if (s.size() >= sizeof shortToken) {
            longToken.assign(s);
            token = longToken.data();
        } else {
            std::memcpy(token, s.data(), s.size());
            token[s.size()] = '\0';
        }
        d = std::strtod(token, nullptr);
    }
    if (!std::isfinite(d) && !infinityPastRange) return false;
    out = JsonBuilder::number(d);
    return true;
}

// A \u escape of a lone low surrogate is decoded by the library into bytes that are no UTF-8
// (ED A0..BF ..); raw bytes like that are refused before, so any such bytes come from an escape.
bool holdsEncodedSurrogate(const char* s, std::size_t n) {
    // (Texts are short: a plain loop beats a call to memchr.)
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (static_cast<unsigned char>(s[i]) == 0xED && static_cast<unsigned char>(s[i + 1]) >= 0xA0) return true;
    return false;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Numbers written in place of others, for a reading again: where each began, and its value.
using NumbersInPlace = std::map<std::size_t, JsonValue>;

// Builds the document from the reader's events and remembers enough of where it is (the latest
// event, the latest text or number) to tell a fault as the app has always told it. A key that its
// object already has is refused when it is read, with the path to it.
class DocumentHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DocumentHandler> {
public:
    DocumentHandler(std::string_view text, std::size_t from, const TextStream& stream, JsonBuilder& build,
                    JsonNumbers numbers, const NumbersInPlace& inPlace)
        : text_(text),
          from_(from),
          stream_(stream),
          build_(build),
          infinityPastRange_(numbers == JsonNumbers::InfinityPastRange),
          inPlace_(inPlace) {}

    bool Null() { return scalar(JsonBuilder::null()); }
    bool Bool(bool b) { return scalar(JsonBuilder::boolean(b)); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        const std::size_t start = stream_.Tell();
        token(Role::Value, start);
        JsonValue v;
        if (!inPlace_.empty()) {
            if (const auto it = inPlace_.find(start); it != inPlace_.end()) return put(it->second);
        }
        if (!toNumber(std::string_view(s, n), infinityPastRange_, v)) {
            fault = jsonfault::numberPastRange(text_, start, start + n);
            return false;
        }
        return put(v);
    }
    bool String(const char* s, rapidjson::SizeType n, bool) {
        const std::size_t start = stream_.Tell();
        if (holdsEncodedSurrogate(s, n)) return refuseText(start, Wanted::Value);
        token(Role::Value, start);
        return put(JsonBuilder::textView(std::string_view(s, n)));  // decoded in the document's copy
    }
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        const std::size_t start = stream_.Tell();
        if (holdsEncodedSurrogate(s, n)) return refuseText(start, Wanted::ObjectKey);
        token(Role::Key, start);
        const std::string_view key(s, n);
        Level& level = levels_.back();
        if (given(level, key)) {
            fault =
                JsonFault{pathHere() + "/" + std::string(key), "the key " + quoteForMessage(key) + " is given twice"};
            return false;
        }
        level.key = key;
        remember(level, level.key);
        return true;
    }
    bool StartObject() { return start(true); }
    bool StartArray() { return start(false); }
    bool EndObject(rapidjson::SizeType) {
        JsonValue v;
        build_.object(levels_.back().mark, levels_.back().keyMark, v);  // each key is there once
        return end(v);
    }
    bool EndArray(rapidjson::SizeType) { return end(build_.array(levels_.back().mark)); }

    // The fault the library found, told as the app tells it.
    JsonFault describe(rapidjson::ParseErrorCode code) const {
        Wanted wanted;
        switch (code) {
            case rapidjson::kParseErrorDocumentRootNotSingular: wanted = Wanted::End; break;
            case rapidjson::kParseErrorObjectMissName: wanted = Wanted::ObjectKey; break;
            case rapidjson::kParseErrorObjectMissColon: wanted = Wanted::ObjectSeparator; break;
            case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket: wanted = Wanted::ObjectNext; break;
            case rapidjson::kParseErrorArrayMissCommaOrSquareBracket: wanted = Wanted::ArrayNext; break;
            default: wanted = keyWanted() ? Wanted::ObjectKey : Wanted::Value;
        }
        return jsonfault::unexpected(text_, nextToken(), lastTextOrNumber_, wanted);
    }

    std::optional<JsonFault> fault;

private:
    // What the latest event was: the start of a container, a key, or a value (a container's end too).
    enum class Role { None, Start, Key, Value };
    struct Level {
        bool object = false;
        std::size_t mark = 0, keyMark = 0;  // the builder's, for this container's values and keys
        std::size_t count = 0;              // of an array's elements so far
        std::string_view key;               // an object's latest key
        std::size_t seenMark = 0;           // in seen_, where this object's keys begin
        std::unique_ptr<std::unordered_set<std::string_view>> manyKeys;  // once an object has many
    };
    static constexpr std::size_t kFewKeys = 16;

    void token(Role role, std::size_t start) {
        role_ = role;
        lastAt_ = start;
        lastIsToken_ = true;
        lastTextOrNumber_ = start;
    }
    void mark(Role role, std::size_t end) {
        role_ = role;
        lastAt_ = end;
        lastIsToken_ = false;
    }
    bool refuseText(std::size_t start, Wanted wanted) {
        fault = jsonfault::unexpected(text_, start, start, wanted);
        return false;
    }
    bool scalar(const JsonValue& v) {
        mark(Role::Value, stream_.Tell());
        return put(v);
    }
    bool start(bool object) {
        mark(Role::Start, stream_.Tell() + 1);  // called before the bracket is taken
        Level level;
        level.object = object;
        level.mark = build_.start();
        level.keyMark = build_.keyStart();
        level.seenMark = seen_.size();
        levels_.push_back(std::move(level));
        return true;
    }
    bool end(const JsonValue& v) {
        seen_.resize(levels_.back().seenMark);
        levels_.pop_back();
        mark(Role::Value, stream_.Tell() + 1);
        return put(v);
    }
    bool put(const JsonValue& v) {
        if (levels_.empty()) {
            build_.setRoot(v);
        } else if (Level& level = levels_.back(); level.object) {
            build_.add(level.key, v);
        } else {
            build_.add(v);
            ++level.count;
        }
        return true;
    }
    bool given(const Level& level, std::string_view key) const {
        if (level.manyKeys) return level.manyKeys->contains(key);
        for (std::size_t i = level.seenMark; i < seen_.size(); ++i)
            if (seen_[i] == key) return true;
        return false;
    }
    void remember(Level& level, std::string_view key) {
        if (level.manyKeys) {
            level.manyKeys->insert(key);
            return;
        }
        seen_.push_back(key);
        if (seen_.size() - level.seenMark > kFewKeys) {
            level.manyKeys = std::make_unique<std::unordered_set<std::string_view>>(
                seen_.begin() + static_cast<std::ptrdiff_t>(level.seenMark), seen_.end());
            seen_.resize(level.seenMark);
        }
    }
    bool keyWanted() const { return !levels_.empty() && levels_.back().object && role_ != Role::Key; }
    std::string pathHere() const {
        std::string path;
        for (std::size_t i = 0; i + 1 < levels_.size(); ++i)
            path += "/" + (levels_[i].object ? std::string(levels_[i].key) : std::to_string(levels_[i].count));
        return path;
    }
    // Where the token after the latest event begins: past blanks, and past the colon after a key or
    // the comma after a value in a container, which the reader takes without an event.
    std::size_t nextToken() const {
        std::size_t at = role_ == Role::None ? from_
                         : lastIsToken_      ? jsonfault::tokenAt(text_, lastAt_).readTo
                                             : lastAt_;
        const auto skipBlanks = [&] {
            while (at < text_.size() && isBlank(text_[at])) ++at;
        };
        skipBlanks();
        const char c = at < text_.size() ? text_[at] : '\0';
        if ((role_ == Role::Key && c == ':') || (role_ == Role::Value && !levels_.empty() && c == ',')) {
            ++at;
            skipBlanks();
        }
        return at;
    }

    std::string_view text_;
    std::size_t from_;
    const TextStream& stream_;
    JsonBuilder& build_;
    bool infinityPastRange_;
    const NumbersInPlace& inPlace_;
    std::vector<Level> levels_;
    std::vector<std::string_view> seen_;  // the keys of the objects being read, while they are few
    Role role_ = Role::None;
    std::size_t lastAt_ = 0;  // where the latest event's token began (a text or a number) or ended
    bool lastIsToken_ = false;
    std::size_t lastTextOrNumber_ = 0;
};

// The library refuses some numbers by their written exponent (0e400, a whole number of hundreds of
// digits) whatever their value. From the first of them on, every number with an exponent or of many
// digits is written over with a zero and blanks, its value kept aside, so that the reading again
// goes past them; one past a double's range stops that when it is a fault.
bool writeNumbersInPlace(std::string_view text, std::size_t from, bool infinityPastRange, std::string& copy,
                         NumbersInPlace& values) {
    if (copy.empty()) copy.assign(text);
    bool any = false;
    for (std::size_t at = from; at < text.size();) {
        if (isBlank(text[at])) {
            ++at;
            continue;
        }
        const jsonfault::Token t = jsonfault::tokenAt(text, at);
        if (t.kind == jsonfault::Token::Bad || t.kind == jsonfault::Token::EndOfInput) break;
        const std::string_view written = text.substr(at, t.readTo - at);
        if (t.kind == jsonfault::Token::Number &&
            (written.size() > 20 || written.find_first_of("eE") != std::string_view::npos)) {
            JsonValue v;
            if (!toNumber(written, infinityPastRange, v)) break;
            values[at] = v;
            copy.replace(at, written.size(), "0" + std::string(written.size() - 1, ' '));
            any = true;
        }
        at = t.readTo;
    }
    return any;
}

// A byte-order mark at the start is passed over; the first bytes of one alone are a fault.
std::optional<std::size_t> afterByteOrderMark(std::string_view text) {
    if (text.empty() || static_cast<unsigned char>(text[0]) != 0xEF) return 0;
    if (text.size() >= 3 && static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        return 3;
    return std::nullopt;
}

}  // namespace

namespace {

std::optional<JsonFault> parse(std::string_view text, JsonDocument& out, JsonNumbers numbers) {
    out.clear();
    const auto from = afterByteOrderMark(text);
    if (!from) return jsonfault::brokenByteOrderMark(text);
    std::string copy;
    NumbersInPlace inPlace;
    for (;;) {
        JsonBuilder build(out, text.size());
        TextStream stream(build.keepSource(copy.empty() ? text : std::string_view(copy)), *from);
        DocumentHandler handler(text, *from, stream, build, numbers, inPlace);
        rapidjson::Reader reader;
        const rapidjson::ParseResult result = reader.Parse<kStrictFlags>(stream, handler);
        if (!result.IsError()) return std::nullopt;
        out.clear();
        if (handler.fault) return handler.fault;
        if (result.Code() == rapidjson::kParseErrorNumberTooBig) {
            const std::size_t start = result.Offset();
            const std::size_t end = jsonfault::tokenAt(text, start).readTo;
            JsonValue v;
            if (!toNumber(text.substr(start, end - start), numbers == JsonNumbers::InfinityPastRange, v))
                return jsonfault::numberPastRange(text, start, end);
            if (writeNumbersInPlace(text, start, numbers == JsonNumbers::InfinityPastRange, copy, inPlace)) continue;
        }
        return handler.describe(result.Code());
    }
}

}  // namespace

std::optional<JsonFault> parseStrictJson(std::string_view text, JsonDocument& out, JsonNumbers numbers) {
    auto fault = parse(text, out, numbers);
    // A text with a fault is told as a strict reader tells it: a number past range before the
    // fault is the first fault.
    if (fault && numbers == JsonNumbers::InfinityPastRange) fault = parse(text, out, JsonNumbers::Finite);
    return fault;
}

namespace {

// Follows a text's events only as far as the text of one top-level key.
class LeadingTextHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, LeadingTextHandler> {
public:
    explicit LeadingTextHandler(std::string_view key) : key_(key) {}

    bool Default() { return value(); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        JsonValue v;
        return toNumber(std::string_view(s, n), false, v) && value();
    }
    bool String(const char* s, rapidjson::SizeType n, bool) {
        if (holdsEncodedSurrogate(s, n)) return false;
        if (next_) {
            found = std::string(s, n);
            return false;  // found: stop reading
        }
        return value();
    }
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        if (holdsEncodedSurrogate(s, n)) return false;
        next_ = depth_ == 1 && std::string_view(s, n) == key_;
        return true;
    }
    bool StartObject() {
        next_ = false;
        ++depth_;
        return true;
    }
    bool EndObject(rapidjson::SizeType) { return --depth_ > 0; }  // the top-level object ended without it
    bool StartArray() {
        next_ = false;
        return ++depth_ > 1;  // a top-level array has no keys
    }
    bool EndArray(rapidjson::SizeType) {
        --depth_;
        return true;
    }

    std::optional<std::string> found;

private:
    bool value() {
        next_ = false;
        return true;
    }
    std::string_view key_;
    int depth_ = 0;
    bool next_ = false;
};

}  // namespace

std::optional<std::string> leadingTopLevelText(std::string_view text, std::string_view key) {
    const auto from = afterByteOrderMark(text);
    if (!from) return std::nullopt;
    std::string written;
    NumbersInPlace inPlace;
    for (;;) {
        std::string copy(written.empty() ? text : std::string_view(written));
        TextStream stream(copy.data(), *from);
        LeadingTextHandler handler(key);
        rapidjson::Reader reader;
        const rapidjson::ParseResult result =
            reader.Parse<kStrictFlags | rapidjson::kParseStopWhenDoneFlag>(stream, handler);
        // A number the library refuses by its exponent alone is passed over, as parseStrictJson does.
        if (result.Code() == rapidjson::kParseErrorNumberTooBig &&
            writeNumbersInPlace(text, result.Offset(), false, written, inPlace))
            continue;
        return handler.found;
    }
}

}  // namespace ll
