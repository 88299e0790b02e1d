#include "content/StrictJson.h"

#include <unordered_set>
#include <vector>

#include "host/Diagnostics.h"

namespace ll {

using nlohmann::json;

namespace {

// The DOM parser, recording where a syntax error is instead of throwing, and refusing a key that its
// object already has. Every open object keeps the set of its keys, so the test is linear in the file.
class StrictParser : public nlohmann::detail::json_sax_dom_parser<json> {
    using Base = nlohmann::detail::json_sax_dom_parser<json>;

public:
    explicit StrictParser(json& root) : Base(root, false) {}

    bool null() { return value() && Base::null(); }
    bool boolean(bool b) { return value() && Base::boolean(b); }
    bool number_integer(number_integer_t n) { return value() && Base::number_integer(n); }
    bool number_unsigned(number_unsigned_t n) { return value() && Base::number_unsigned(n); }
    bool number_float(number_float_t n, const string_t& s) { return value() && Base::number_float(n, s); }
    bool string(string_t& s) { return value() && Base::string(s); }
    bool binary(binary_t& b) { return value() && Base::binary(b); }
    bool start_object(std::size_t n) {
        if (!value()) return false;
        levels_.emplace_back().object = true;
        return Base::start_object(n);
    }
    bool end_object() {
        levels_.pop_back();
        return Base::end_object();
    }
    bool start_array(std::size_t n) {
        if (!value()) return false;
        levels_.emplace_back();
        return Base::start_array(n);
    }
    bool end_array() {
        levels_.pop_back();
        return Base::end_array();
    }
    bool key(string_t& k) {
        Level& level = levels_.back();
        if (!level.keys.insert(k).second) {
            fault = JsonFault{pathHere() + "/" + k, "the key " + quoteForMessage(k) + " is given twice"};
            return false;
        }
        level.key = k;
        return Base::key(k);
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
        bool object = false;
        std::size_t index = 0;  // of the next element of an array
        std::string key;        // the latest key of an object
        std::unordered_set<std::string> keys;
    };

    // Counts the elements of the array that a value is in.
    bool value() {
        if (!levels_.empty() && !levels_.back().object) ++levels_.back().index;
        return true;
    }
    std::string pathHere() const {
        std::string path;
        for (const Level& l : levels_)
            if (&l != &levels_.back()) path += "/" + (l.object ? l.key : std::to_string(l.index - 1));
        return path;
    }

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

std::optional<JsonFault> parseStrictJson(std::string_view text, json& out) {
    out = json();
    StrictParser sax(out);
    json::sax_parse(text, &sax, json::input_format_t::json, true, false);
    if (sax.fault) return sax.fault;
    if (sax.syntaxAt) return JsonFault{lineAndColumn(text, *sax.syntaxAt), "malformed JSON: " + syntaxMessage(sax.syntax)};
    return std::nullopt;
}

}  // namespace ll
