#include "json/StrictJson.h"

#include <vector>

#include "host/Diagnostics.h"
#include "json/QuickJson.h"

namespace ll {

using nlohmann::json;

namespace {

// Builds the document from the parser's events, recording where a syntax error is instead of
// throwing, and refusing a key that its object already has: the object's own map tells, so the
// test costs no more than inserting the key, and each key is kept once.
class StrictParser {
public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    explicit StrictParser(json& root) : root_(root) {}

    bool null() { return put(nullptr); }
    bool boolean(bool b) { return put(b); }
    bool number_integer(number_integer_t n) { return put(n); }
    bool number_unsigned(number_unsigned_t n) { return put(n); }
    bool number_float(number_float_t n, const string_t&) { return put(n); }
    bool string(string_t& s) { return put(std::move(s)); }
    bool binary(binary_t& b) { return put(json::binary_t(std::move(b))); }
    bool start_object(std::size_t) {
        json* object = put(json::value_t::object);
        levels_.push_back(Level{object, true});
        return true;
    }
    bool end_object() {
        levels_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        json* array = put(json::value_t::array);
        levels_.push_back(Level{array, false});
        return true;
    }
    bool end_array() {
        levels_.pop_back();
        return true;
    }
    bool key(string_t& k) {
        Level& level = levels_.back();
        auto [it, fresh] = level.value->get_ref<json::object_t&>().try_emplace(std::move(k));
        if (!fresh) {
            fault =
                JsonFault{pathHere() + "/" + it->first, "the key " + quoteForMessage(it->first) + " is given twice"};
            return false;
        }
        level.key = &it->first;
        element_ = &it->second;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        syntaxAt = position;
        syntax = ex.what();
        return false;
    }

    std::optional<JsonFault> fault;
    std::optional<std::size_t> syntaxAt;
    std::string syntax;

private:
    struct Level {
        json* value = nullptr;
        bool object = false;
        std::size_t index = 0;             // of the next element of an array
        const std::string* key = nullptr;  // the latest key of an object, as its map holds it
    };

    // Places a value where the document is: the root, the next element of an array, or the value
    // of the latest key (counting the elements of the array that a value is in).
    template <typename Value>
    json* put(Value&& v) {
        if (levels_.empty()) {
            root_ = json(std::forward<Value>(v));
            return &root_;
        }
        Level& level = levels_.back();
        if (!level.object) {
            ++level.index;
            return &level.value->get_ref<json::array_t&>().emplace_back(std::forward<Value>(v));
        }
        *element_ = json(std::forward<Value>(v));
        return element_;
    }
    std::string pathHere() const {
        std::string path;
        for (const Level& l : levels_)
            if (&l != &levels_.back()) path += "/" + (l.object ? *l.key : std::to_string(l.index - 1));
        return path;
    }

    json& root_;
    json* element_ = nullptr;
    std::vector<Level> levels_;
};

std::string lineAndColumn(std::string_view text, std::size_t position) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i + 1 < position && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// What nlohmann says after its "[json.exception...]" tag and position, e.g. "syntax error ...".
std::string syntaxMessage(const std::string& what) {
    std::string message = what;
    if (message.starts_with("[json.exception.")) {
        const auto tagEnd = message.find("] ");
        if (tagEnd != std::string::npos) message.erase(0, tagEnd + 2);
    }
    if (message.starts_with("parse error")) {
        const auto colon = message.find(": ");
        if (colon != std::string::npos) message.erase(0, colon + 2);
    }
    return message;
}

}  // namespace

std::optional<JsonFault> parseStrictJson(std::string_view text, JsonDocument& out, JsonNumbers numbers) {
    if (readJsonQuickly(text, out, numbers == JsonNumbers::InfinityPastRange)) return std::nullopt;
    out.clear();
    json thorough;
    if (auto fault = parseStrictJsonThoroughly(text, thorough)) return fault;
    out.adopt(thorough);
    return std::nullopt;
}

std::optional<JsonFault> parseStrictJsonThoroughly(std::string_view text, json& out) {
    out = json();
    StrictParser sax(out);
    json::sax_parse(text, &sax, json::input_format_t::json, true, false);
    if (sax.fault) return sax.fault;
    if (sax.syntaxAt)
        return JsonFault{lineAndColumn(text, *sax.syntaxAt), "malformed JSON: " + syntaxMessage(sax.syntax)};
    return std::nullopt;
}

}  // namespace ll
