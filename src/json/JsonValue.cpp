/*
 * Looks up, writes out and builds JSON values whose containers live in a document's blocks. The
 * builder gathers children on flat stacks; closing a container copies those above its mark into
 * the document and cuts the stacks back, so inner containers must be closed before outer ones.
 * Objects come out sorted by key without duplicates, which lookup by halving relies on. Copying a
 * value is shallow, so copies of containers dangle once their document is cleared.
 */
#include "json/JsonValue.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "json/JsonText.h"

namespace ll {

namespace {

const JsonValue kNullValue{};

// Below this many members a straight search beats halving.
constexpr std::size_t kShortObject = 8;

// Byte order; keys are short, so byte by byte.
bool keyBefore(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    // The casts put bytes from 0x80 up after ASCII even where char is signed.
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    // A key that begins another comes first, "ab" before "abc"; equal keys give false, as
    // std::sort and std::lower_bound require.
    return a.size() < b.size();
}

// The empty test comes before a[0] is read, and a differing first byte settles the matter without
// calling memcmp.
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
        default: return "number";
    }
}

const JsonValue* JsonValue::find(std::string_view key) const {
    // For a non-empty array, end() is one past its last element and not null, so callers must
    // detect a miss by comparing with end().
    if (!is_object()) return end();
    const std::string_view* k = keys();
    if (size_ < kShortObject) {
        for (std::uint32_t i = 0; i < size_; ++i)
            if (sameKey(k[i], key)) return values_ + i;
        return end();
    }
    const std::string_view* at = std::lower_bound(k, k + size_, key, keyBefore);
    // lower_bound may stop at a greater key or past the last one, so both are ruled out; a key's
    // index is also its value's index.
    return at != k + size_ && sameKey(*at, key) ? values_ + (at - k) : end();
}

// A missing key yields the shared null value, on which a further lookup by key yields null again,
// so lookups can be chained. A member that is null looks the same as a missing one.
const JsonValue& JsonValue::operator[](std::string_view key) const {
    const JsonValue* v = find(key);
    return v && v != end() ? *v : kNullValue;
}

std::string JsonValue::dump() const {
    // Level by level on a stack of its own, as a document may be nested far deeper than the call
    // stack could follow.
    std::string out;
    struct Level {
        const JsonValue* container;
        std::size_t next;
    };
    std::vector<Level> levels;
    const JsonValue* v = this;
    for (;;) {
        switch (v->type_) {
            case value_t::null: out += "null"; break;
            case value_t::boolean: out += v->boolean_ ? "true" : "false"; break;
            case value_t::number_unsigned: out += std::to_string(v->unsigned_); break;
            case value_t::number_integer: out += std::to_string(v->signed_); break;
            case value_t::number_float: appendJsonNumber(out, v->double_); break;
            case value_t::string: appendJsonText(out, v->text()); break;
            case value_t::array:
            case value_t::object:
                // Only the opening bracket is written here; the loop below supplies the children
                // and the closing bracket.
                out += v->is_array() ? '[' : '{';
                levels.push_back(Level{v, 0});
                break;
        }
        v = nullptr;
        // Closes finished containers until one has a child left or none is open. In [1,[]] the
        // inner array is pushed with size 0, closed at once, and then the outer one, at next = 2,
        // closes too.
        while (!levels.empty() && !v) {
            Level& level = levels.back();
            if (level.next == level.container->size()) {
                out += level.container->is_array() ? ']' : '}';
                levels.pop_back();
                continue;
            }
            if (level.next > 0) out += ',';
            if (level.container->is_object()) {
                appendJsonText(out, level.container->keyAt(level.next));
                out += ':';
            }
            // next moves on before the child is visited, since pushing the child's own level may
            // reallocate the stack and invalidate the reference.
            v = &(*level.container)[level.next++];
        }
        if (!v) return out;
    }
}

void* JsonDocument::allocate(std::size_t bytes) {
    // Rounding up to a multiple of 8 (13 becomes 16) keeps the next piece aligned for the pointers
    // and doubles in values.
    bytes = (bytes + 7) & ~std::size_t{7};
    if (bytes > left_) {
        // A request larger than the planned block gets a block of its own size. What was left of
        // the previous block is no longer handed out, but the pieces already in it stay valid.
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

void JsonDocument::clear() {
    // The root may point into the blocks, so it is reset before they go. nextBlock_ keeps its
    // grown size for the next filling.
    root_ = JsonValue();
    blocks_.clear();
    free_ = nullptr;
    left_ = 0;
}

// The size applies to the next block opened: 1,000 source bytes leave the default 16,384, while
// 100,000 raise it to 300,000.
JsonBuilder::JsonBuilder(JsonDocument& doc, std::size_t sourceSize) : doc_(doc) {
    // A scene file's values take about twice its text in storage, and a reader may keep a copy of
    // the text there too.
    doc_.nextBlock_ = std::max<std::size_t>(doc_.nextBlock_, sourceSize * 3);
}

char* JsonBuilder::keepSource(std::string_view source) {
    char* at = static_cast<char*>(doc_.allocate(source.size() + 1));
    std::memcpy(at, source.data(), source.size());
    at[source.size()] = '\0';
    return at;
}

JsonValue JsonBuilder::boolean(bool b) {
    JsonValue v;
    v.type_ = JsonValue::value_t::boolean;
    v.boolean_ = b;
    return v;
}

// The argument's type alone picks the stored kind; a plain int is ambiguous among the three
// overloads and must be cast.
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
    // An empty array keeps a null pointer, so its begin() and end() are both null and loops over
    // it do nothing.
    if (n > 0) {
        auto* values = static_cast<JsonValue*>(doc_.allocate(n * sizeof(JsonValue)));
        std::copy(values_.begin() + static_cast<std::ptrdiff_t>(mark), values_.end(), values);
        v.values_ = values;
    }
    // With five values gathered and a mark of 3, the last two became the array; the first three
    // remain for the enclosing containers.
    values_.resize(mark);
    return v;
}

// Two marks are needed because array elements add no key, so the two stacks differ in height. On
// false, out is left untouched.
bool JsonBuilder::object(std::size_t mark, std::size_t keyMark, JsonValue& out) {
    const std::size_t n = values_.size() - mark;
    const std::string_view* keys = keys_.data() + keyMark;
    // Keys written in order (as generated files write them) are taken as they are; any others are
    // put in order, and a key given twice refuses the object.
    bool ordered = true;
    // The comparison is strict, so equal neighbours also count as unordered and reach the
    // duplicate check below.
    for (std::size_t i = 1; i < n && ordered; ++i) ordered = keyBefore(keys[i - 1], keys[i]);
    if (!ordered) {
        // Indices are sorted instead of the members themselves: keys b, a, c give the order 1, 0,
        // 2.
        order_.resize(n);
        std::iota(order_.begin(), order_.end(), 0u);
        std::sort(order_.begin(), order_.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return keyBefore(keys[a], keys[b]); });
        // Once sorted, equal keys are neighbours, so one pass finds any duplicate.
        for (std::size_t i = 1; i < n; ++i)
            if (sameKey(keys[order_[i - 1]], keys[order_[i]])) {
                // The stacks are cut back on refusal too, leaving the enclosing container's
                // members intact.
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
    // This comes after the copying, which still reads the gathered values and keys.
    values_.resize(mark);
    keys_.resize(keyMark);
    return true;
}

}  // namespace ll
