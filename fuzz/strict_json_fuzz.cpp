// Feeds arbitrary bytes to the JSON reader of the content. A sound text's document, written back
// as JSON, reads back as the same document (number types and a double's bits included); a fault
// names a place; and reading numbers past range as infinities changes nothing else: the same
// document from a sound text, the same fault, word for word, from any other.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "json/StrictJson.h"

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

using ll::JsonValue;

// With `wholeByValue`, a whole number written with a minus but not below zero (-0) is the same as
// the unsigned one, as it is written back without its minus.
bool sameDocument(const JsonValue& a, const JsonValue& b, bool wholeByValue = false) {
    if (wholeByValue && a.is_number_integer() && b.is_number_integer() && a.type() != b.type()) {
        const JsonValue& s = a.type() == JsonValue::value_t::number_integer ? a : b;
        const JsonValue& u = a.type() == JsonValue::value_t::number_integer ? b : a;
        return s.get<std::int64_t>() >= 0 &&
               static_cast<std::uint64_t>(s.get<std::int64_t>()) == u.get<std::uint64_t>();
    }
    if (a.type() != b.type() || a.size() != b.size()) return false;
    switch (a.type()) {
        case JsonValue::value_t::object:
            for (std::size_t i = 0; i < a.size(); ++i)
                if (a.keyAt(i) != b.keyAt(i) || !sameDocument(a[i], b[i], wholeByValue)) return false;
            return true;
        case JsonValue::value_t::array:
            for (std::size_t i = 0; i < a.size(); ++i)
                if (!sameDocument(a[i], b[i], wholeByValue)) return false;
            return true;
        case JsonValue::value_t::number_float:
            return std::bit_cast<std::uint64_t>(a.get<double>()) == std::bit_cast<std::uint64_t>(b.get<double>());
        case JsonValue::value_t::number_unsigned: return a.get<std::uint64_t>() == b.get<std::uint64_t>();
        case JsonValue::value_t::number_integer: return a.get<std::int64_t>() == b.get<std::int64_t>();
        case JsonValue::value_t::boolean: return a.get<bool>() == b.get<bool>();
        default: return a.text() == b.text();
    }
}

// Deeper than this the document is not compared (the comparison recurses).
int depthOf(std::string_view text) {
    int depth = 0, deepest = 0;
    for (const char c : text) {
        if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
        if (c == ']' || c == '}') --depth;
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ll::JsonDocument strict, lenient;
    const auto fault = ll::parseStrictJson(text, strict);
    const auto lenientFault = ll::parseStrictJson(text, lenient, ll::JsonNumbers::InfinityPastRange);
    const bool shallow = depthOf(text) < 2000;
    if (fault) {
        check(!fault->message.empty(), "a fault says what is wrong");
        check(fault->place.starts_with("line ") || fault->place.starts_with("/"), "a fault names its place");
        if (lenientFault) {
            check(fault->place == lenientFault->place && fault->message == lenientFault->message,
                  "reading numbers as infinities tells another fault");
        }
        return 0;
    }
    check(!lenientFault, "reading numbers as infinities refuses a sound text");
    if (!shallow) return 0;
    check(sameDocument(strict.root(), lenient.root()), "reading numbers as infinities built another document");
    const std::string written = strict.root().dump();
    ll::JsonDocument again;
    check(!ll::parseStrictJson(written, again), "a document written back is not sound JSON");
    check(sameDocument(strict.root(), again.root(), true), "a document written back reads back as another");
    return 0;
}
