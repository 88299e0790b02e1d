#pragma once

// Fixture files edited as JSON documents before a test loads them (RapidJSON's documents): a part
// is named by a JSON Pointer ("/objects/1/children/0/enabled"), by its "name" in an array, or by a
// path of object names ("Level/Canvas/Play").

#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace ll::test {

using JsonDoc = rapidjson::Document;
using JsonNode = rapidjson::Value;

inline JsonDoc parseJson(std::string_view text) {
    JsonDoc doc;
    doc.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    if (doc.HasParseError()) throw std::invalid_argument("not JSON: " + std::string(text.substr(0, 80)));
    return doc;
}

inline std::string writeJson(const JsonNode& v) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    v.Accept(writer);
    return std::string(out.GetString(), out.GetSize());
}

// A text's characters, or anything else as JSON. (Values are compared through their C++ types:
// RapidJSON's own comparisons with a C++ value do not work in C++20.)
inline std::string textOf(const JsonNode& v) {
    return v.IsString() ? std::string(v.GetString(), v.GetStringLength()) : writeJson(v);
}

// The value at a JSON Pointer below `root`, which must be there.
inline JsonNode& at(JsonNode& root, std::string_view pointer) {
    JsonNode* v = rapidjson::Pointer(pointer.data(), pointer.size()).Get(root);
    if (!v) throw std::out_of_range("no " + std::string(pointer) + " in the fixture");
    return *v;
}

// Sets the value at a JSON Pointer below `within` (the document by default), making what leads to it.
inline void set(JsonDoc& doc, JsonNode& within, std::string_view pointer, JsonNode value) {
    rapidjson::Pointer(pointer.data(), pointer.size()).Set(within, value, doc.GetAllocator());
}
inline void set(JsonDoc& doc, std::string_view pointer, JsonNode value) { set(doc, doc, pointer, std::move(value)); }

// Takes away the value at a JSON Pointer below `within`, which must be there.
inline void erase(JsonNode& within, std::string_view pointer) {
    if (!rapidjson::Pointer(pointer.data(), pointer.size()).Erase(within))
        throw std::out_of_range("no " + std::string(pointer) + " in the fixture");
}

// A value from a JSON text, kept in the document's storage.
inline JsonNode jsonIn(JsonDoc& doc, std::string_view text) {
    JsonDoc part(&doc.GetAllocator());
    part.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    if (part.HasParseError()) throw std::invalid_argument("not JSON: " + std::string(text));
    return JsonNode(part, doc.GetAllocator());
}

inline JsonNode textIn(JsonDoc& doc, std::string_view text) {
    return JsonNode(text.data(), static_cast<rapidjson::SizeType>(text.size()), doc.GetAllocator());
}

// Puts a value into an array at `index`, the elements from there one place on.
inline void insert(JsonDoc& doc, JsonNode& array, rapidjson::SizeType index, JsonNode value) {
    array.PushBack(value, doc.GetAllocator());
    for (rapidjson::SizeType i = array.Size() - 1; i > index; --i) array[i].Swap(array[i - 1]);
}

inline void append(JsonDoc& doc, JsonNode& array, JsonNode value) { array.PushBack(value, doc.GetAllocator()); }

// The index of the element of an array of objects whose `key` is the text `name`, which must be there.
inline rapidjson::SizeType indexOf(const JsonNode& array, std::string_view name, const char* key = "name") {
    for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
        const JsonNode& o = array[i];
        if (o.IsObject() && o.HasMember(key) && o[key].IsString() && o[key].GetString() == name) return i;
    }
    throw std::out_of_range("no object with " + std::string(key) + " " + std::string(name) + " in the fixture");
}
inline JsonNode& named(JsonNode& array, std::string_view name) { return array[indexOf(array, name)]; }
inline void removeNamed(JsonNode& array, std::string_view name, const char* key = "name") {
    array.Erase(array.Begin() + indexOf(array, name, key));
}

// The object at a path of names in a scene file ("Level/Canvas/Play": a root object, its children).
inline JsonNode& objectAt(JsonDoc& scene, std::string_view path) {
    JsonNode* list = &at(scene, "/objects");
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        JsonNode& found =
            named(*list, path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return found;
        list = &at(found, "/children");
        start = slash + 1;
    }
}

}  // namespace ll::test
