#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ll {

// The kinds of a JSON value. Whole numbers keep whether they were written with a minus: without
// one they are unsigned, with one signed; anything with a fraction or an exponent is a double.
enum class JsonType { null, object, array, string, boolean, number_integer, number_unsigned, number_float };

// A value of a JSON document that a JsonDocument holds: read-only. Texts are views into the
// document's own storage; an object's keys are in ascending byte order, each once.
// Numbers are of three kinds: whole without a sign (unsigned), whole with a minus (signed),
// anything else a double.
class JsonValue {
public:
    using value_t = JsonType;

    // One member of an object, as items() gives it.
    struct Member {
        std::string_view key;
        const JsonValue& value;
    };
    class Items;

    JsonValue() = default;

    value_t type() const { return type_; }
    const char* type_name() const;
    bool is_null() const { return type_ == value_t::null; }
    bool is_boolean() const { return type_ == value_t::boolean; }
    bool is_string() const { return type_ == value_t::string; }
    bool is_array() const { return type_ == value_t::array; }
    bool is_object() const { return type_ == value_t::object; }
    bool is_number() const { return is_number_integer() || type_ == value_t::number_float; }
    bool is_number_integer() const { return type_ == value_t::number_integer || type_ == value_t::number_unsigned; }

    // A text's characters (empty for anything else); the view lasts as long as the document.
    std::string_view text() const {
        return type_ == value_t::string ? std::string_view(text_, size_) : std::string_view();
    }

    // The value as T: std::string for a text, bool, or a number type (converted by a cast). A
    // value of another kind gives T's zero.
    template <typename T>
    T get() const {
        if constexpr (std::is_same_v<T, std::string>) {
            return std::string(text());
        } else if constexpr (std::is_same_v<T, bool>) {
            return type_ == value_t::boolean && boolean_;
        } else {
            static_assert(std::is_arithmetic_v<T>);
            switch (type_) {
                case value_t::number_unsigned: return static_cast<T>(unsigned_);
                case value_t::number_integer: return static_cast<T>(signed_);
                case value_t::number_float: return static_cast<T>(double_);
                default: return T{};
            }
        }
    }

    // Elements of an array or values of an object (in key order); nothing for anything else.
    std::size_t size() const { return is_array() || is_object() ? size_ : 0; }
    bool empty() const { return size() == 0; }
    const JsonValue* begin() const { return is_array() || is_object() ? values_ : nullptr; }
    const JsonValue* end() const { return begin() ? values_ + size_ : nullptr; }
    const JsonValue& operator[](std::size_t i) const { return values_[i]; }
    const JsonValue& front() const { return values_[0]; }
    const JsonValue& back() const { return values_[size_ - 1]; }

    // An object's value for a key, or end() (also for anything not an object).
    const JsonValue* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != end(); }
    // The value for a key, or a null value when there is none.
    const JsonValue& operator[](std::string_view key) const;
    // An object's keys, in order (empty for anything else).
    std::string_view keyAt(std::size_t i) const { return keys()[i]; }
    Items items() const;

    // The value as compact JSON text (numbers as json/JsonText.h writes them).
    std::string dump() const;

private:
    friend class JsonDocument;
    friend class JsonBuilder;
    const std::string_view* keys() const { return reinterpret_cast<const std::string_view*>(values_ + size_); }

    value_t type_ = value_t::null;
    std::uint32_t size_ = 0;  // a text's bytes, an array's elements, an object's members
    union {
        bool boolean_;
        std::uint64_t unsigned_;
        std::int64_t signed_;
        double double_;
        const char* text_;
        const JsonValue* values_ = nullptr;  // an object's keys follow its values in the same block
    };
};

class JsonValue::Items {
public:
    class iterator {
    public:
        iterator(const JsonValue* object, std::size_t i) : object_(object), i_(i) {}
        Member operator*() const { return {object_->keyAt(i_), (*object_)[i_]}; }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator!=(const iterator& other) const { return i_ != other.i_; }

    private:
        const JsonValue* object_;
        std::size_t i_;
    };
    explicit Items(const JsonValue* object) : object_(object) {}
    iterator begin() const { return {object_, 0}; }
    iterator end() const { return {object_, object_->is_object() ? object_->size() : 0}; }

private:
    const JsonValue* object_;
};

inline JsonValue::Items JsonValue::items() const { return Items(this); }

// A JSON document: its root value and the storage every value of it lives in, texts included.
class JsonDocument {
public:
    JsonDocument() = default;
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    const JsonValue& root() const { return root_; }

    // Back to an empty document (a null root), its storage freed.
    void clear();

private:
    friend class JsonBuilder;
    // Storage handed out in blocks that never move, freed all at once.
    void* allocate(std::size_t bytes);
    // A copy of a text in this document's storage.
    std::string_view keep(std::string_view text);

    JsonValue root_;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* free_ = nullptr;
    std::size_t left_ = 0;
    std::size_t nextBlock_ = std::size_t{16} * 1024;
};

// Builds values into a document's storage: scalars directly, arrays and objects from the values
// gathered for them (each copied once, into one block per container).
class JsonBuilder {
public:
    // `sourceSize`, the length of the text being read, sizes the first block of storage.
    explicit JsonBuilder(JsonDocument& doc, std::size_t sourceSize = 0);

    static JsonValue null() { return JsonValue(); }
    static JsonValue boolean(bool b);
    static JsonValue number(std::uint64_t n);
    static JsonValue number(std::int64_t n);
    static JsonValue number(double d);
    // A text whose characters outlive the document (a view into the source).
    static JsonValue textView(std::string_view s);
    // A text copied into the document.
    JsonValue text(std::string_view s) { return textView(doc_.keep(s)); }
    // A copy of a whole source text in the document's storage, ending in a NUL, for a reader that
    // decodes texts in place: its texts are then views into the copy.
    char* keepSource(std::string_view source);

    // A container is built from what was added since its marks: start() (and keyStart() for an
    // object) before its first element or member, then array(mark) or object(mark, keyMark).
    std::size_t start() const { return values_.size(); }
    std::size_t keyStart() const { return keys_.size(); }
    void add(const JsonValue& v) { values_.push_back(v); }
    void add(std::string_view key, const JsonValue& v) {
        keys_.push_back(key);
        values_.push_back(v);
    }
    JsonValue array(std::size_t mark);
    // False when a key is given twice (the object is then not made).
    bool object(std::size_t mark, std::size_t keyMark, JsonValue& out);

    void setRoot(const JsonValue& v) { doc_.root_ = v; }

private:
    JsonDocument& doc_;
    std::vector<JsonValue> values_;
    std::vector<std::string_view> keys_;
    std::vector<std::uint32_t> order_;
};

}  // namespace ll
