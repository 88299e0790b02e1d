#include "json/JsonValue.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace ll {

namespace {

const JsonValue kNullValue{};

// Below this many members a straight search beats halving.
constexpr std::size_t kShortObject = 8;

// Byte order, as the JSON library's map orders its keys; keys are short, so byte by byte.
bool keyBefore(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    return a.size() < b.size();
}

bool sameKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), a.size()) == 0));
}

}  // namespace

const char* JsonValue::type_name() const {
    switch (type_) {
        case value_t::null: return "null";
        case value_t::object: return "object";
        case value_t::array: return "array";
        case value_t::string: return "string";
        case value_t::boolean: return "boolean";
        case value_t::binary: return "binary";
        case value_t::discarded: return "discarded";
        default: return "number";
    }
}

const JsonValue* JsonValue::find(std::string_view key) const {
    if (!is_object()) return end();
    const std::string_view* k = keys();
    if (size_ < kShortObject) {
        for (std::uint32_t i = 0; i < size_; ++i)
            if (sameKey(k[i], key)) return values_ + i;
        return end();
    }
    const std::string_view* at = std::lower_bound(k, k + size_, key, keyBefore);
    return at != k + size_ && sameKey(*at, key) ? values_ + (at - k) : end();
}

const JsonValue& JsonValue::operator[](std::string_view key) const {
    const JsonValue* v = find(key);
    return v && v != end() ? *v : kNullValue;
}

nlohmann::json JsonValue::toLibraryJson() const {
    switch (type_) {
        case value_t::boolean: return boolean_;
        case value_t::number_unsigned: return unsigned_;
        case value_t::number_integer: return signed_;
        case value_t::number_float: return double_;
        case value_t::string: return std::string(text());
        case value_t::array: {
            nlohmann::json out = nlohmann::json::array();
            for (const JsonValue& v : *this) out.push_back(v.toLibraryJson());
            return out;
        }
        case value_t::object: {
            nlohmann::json out = nlohmann::json::object();
            for (const auto& [key, value] : items()) out[std::string(key)] = value.toLibraryJson();
            return out;
        }
        default: return nullptr;
    }
}

std::string JsonValue::dump() const { return toLibraryJson().dump(); }

void* JsonDocument::allocate(std::size_t bytes) {
    bytes = (bytes + 7) & ~std::size_t{7};
    if (bytes > left_) {
        const std::size_t size = std::max(nextBlock_, bytes);
        blocks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[size]));  // left unset: written before read
        free_ = blocks_.back().get();
        left_ = size;
        nextBlock_ *= 2;
    }
    void* at = free_;
    free_ += bytes;
    left_ -= bytes;
    return at;
}

std::string_view JsonDocument::keep(std::string_view text) {
    if (text.empty()) return {};
    char* at = static_cast<char*>(allocate(text.size()));
    std::memcpy(at, text.data(), text.size());
    return {at, text.size()};
}

namespace {

// A value of the library's document that holds no other (anything but an array or an object).
JsonValue adoptScalar(JsonBuilder& b, const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::boolean: return JsonBuilder::boolean(v.get<bool>());
        case nlohmann::json::value_t::number_unsigned: return JsonBuilder::number(v.get<std::uint64_t>());
        case nlohmann::json::value_t::number_integer: return JsonBuilder::number(v.get<std::int64_t>());
        case nlohmann::json::value_t::number_float: return JsonBuilder::number(v.get<double>());
        case nlohmann::json::value_t::string: return b.text(v.get_ref<const std::string&>());
        default: return JsonBuilder::null();
    }
}

}  // namespace

void JsonDocument::clear() {
    root_ = JsonValue();
    blocks_.clear();
    free_ = nullptr;
    left_ = 0;
}

void JsonDocument::adopt(const nlohmann::json& value) {
    // Level by level on a stack of its own: the thorough reader takes documents nested far deeper
    // than the call stack could follow.
    JsonBuilder b(*this);
    struct Level {
        const nlohmann::json* container;
        nlohmann::json::const_iterator next;
        std::size_t mark, keyMark;
        std::string_view key;  // its key in the object that holds it
    };
    std::vector<Level> levels;
    const auto open = [&](const nlohmann::json& v, std::string_view key) {
        levels.push_back(Level{&v, v.cbegin(), b.start(), b.keyStart(), key});
    };
    if (!value.is_structured()) {
        b.setRoot(adoptScalar(b, value));
        return;
    }
    open(value, {});
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.container->cend()) {
            JsonValue done;
            if (level.container->is_array())
                done = b.array(level.mark);
            else
                b.object(level.mark, level.keyMark, done);  // the library's map holds each key once
            const std::string_view key = level.key;
            levels.pop_back();
            if (levels.empty())
                b.setRoot(done);
            else if (levels.back().container->is_object())
                b.add(key, done);
            else
                b.add(done);
            continue;
        }
        const nlohmann::json& child = *level.next;
        const std::string_view key =
            level.container->is_object() ? b.text(level.next.key()).text() : std::string_view();
        const bool inObject = level.container->is_object();
        ++level.next;
        if (child.is_structured())
            open(child, key);
        else if (inObject)
            b.add(key, adoptScalar(b, child));
        else
            b.add(adoptScalar(b, child));
    }
}

JsonBuilder::JsonBuilder(JsonDocument& doc, std::size_t sourceSize) : doc_(doc) {
    // A scene file's values take about twice its text in storage.
    doc_.nextBlock_ = std::max<std::size_t>(doc_.nextBlock_, sourceSize * 2);
}

JsonValue JsonBuilder::boolean(bool b) {
    JsonValue v;
    v.type_ = JsonValue::value_t::boolean;
    v.boolean_ = b;
    return v;
}

JsonValue JsonBuilder::number(std::uint64_t n) {
    JsonValue v;
    v.type_ = JsonValue::value_t::number_unsigned;
    v.unsigned_ = n;
    return v;
}

JsonValue JsonBuilder::number(std::int64_t n) {
    JsonValue v;
    v.type_ = JsonValue::value_t::number_integer;
    v.signed_ = n;
    return v;
}

JsonValue JsonBuilder::number(double d) {
    JsonValue v;
    v.type_ = JsonValue::value_t::number_float;
    v.double_ = d;
    return v;
}

JsonValue JsonBuilder::textView(std::string_view s) {
    JsonValue v;
    v.type_ = JsonValue::value_t::string;
    v.size_ = static_cast<std::uint32_t>(s.size());
    v.text_ = s.data();
    return v;
}

JsonValue JsonBuilder::array(std::size_t mark) {
    const std::size_t n = values_.size() - mark;
    JsonValue v;
    v.type_ = JsonValue::value_t::array;
    v.size_ = static_cast<std::uint32_t>(n);
    if (n > 0) {
        auto* values = static_cast<JsonValue*>(doc_.allocate(n * sizeof(JsonValue)));
        std::copy(values_.begin() + static_cast<std::ptrdiff_t>(mark), values_.end(), values);
        v.values_ = values;
    }
    values_.resize(mark);
    return v;
}

bool JsonBuilder::object(std::size_t mark, std::size_t keyMark, JsonValue& out) {
    const std::size_t n = values_.size() - mark;
    const std::string_view* keys = keys_.data() + keyMark;
    // Keys written in order (as generated files write them) are taken as they are; any others are
    // put in order, and a key given twice refuses the object.
    bool ordered = true;
    for (std::size_t i = 1; i < n && ordered; ++i) ordered = keyBefore(keys[i - 1], keys[i]);
    if (!ordered) {
        order_.resize(n);
        std::iota(order_.begin(), order_.end(), 0u);
        std::sort(order_.begin(), order_.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return keyBefore(keys[a], keys[b]); });
        for (std::size_t i = 1; i < n; ++i)
            if (sameKey(keys[order_[i - 1]], keys[order_[i]])) {
                values_.resize(mark);
                keys_.resize(keyMark);
                return false;
            }
    }
    out = JsonValue();
    out.type_ = JsonValue::value_t::object;
    out.size_ = static_cast<std::uint32_t>(n);
    // Values first, then the keys in the same block: a member's key sits n places after its value.
    void* block = doc_.allocate(n * (sizeof(JsonValue) + sizeof(std::string_view)));
    auto* values = static_cast<JsonValue*>(block);
    auto* sortedKeys = reinterpret_cast<std::string_view*>(values + n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t from = ordered ? i : order_[i];
        values[i] = values_[mark + from];
        new (sortedKeys + i) std::string_view(keys[from]);
    }
    out.values_ = values;
    values_.resize(mark);
    keys_.resize(keyMark);
    return true;
}

}  // namespace ll
