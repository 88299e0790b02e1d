#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "json/QuickJson.h"
#include "json/StrictJson.h"

namespace ll {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Equal in every respect a reader decides: kind, number type (signed, unsigned, double), a double's
// exact bits (so -0.0 is not 0.0), keys and their order, elements.
bool sameDocument(const json& a, const json& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case json::value_t::object: {
            if (a.size() != b.size()) return false;
            for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
                if (i.key() != j.key() || !sameDocument(*i, *j)) return false;
            return true;
        }
        case json::value_t::array:
            if (a.size() != b.size()) return false;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (!sameDocument(a[i], b[i])) return false;
            return true;
        case json::value_t::number_float:
            return std::bit_cast<std::uint64_t>(a.get<double>()) == std::bit_cast<std::uint64_t>(b.get<double>());
        default: return a == b;
    }
}

// The quick reader takes only what the thorough one takes, and builds the same document from it;
// parseStrictJson gives the thorough reader's fault, word for word, or its document. Tells whether
// the quick reader took the text.
bool expectAgreement(std::string_view text) {
    JsonDocument quickDocument, strictDocument;
    json thorough;
    const bool tookIt = readJsonQuickly(text, quickDocument);
    const auto fault = parseStrictJsonThoroughly(text, thorough);
    const auto strictFault = parseStrictJson(text, strictDocument);
    const json quick = tookIt ? quickDocument.root().toLibraryJson() : json();
    const json strict = strictDocument.root().toLibraryJson();
    if (tookIt) {
        EXPECT_FALSE(fault) << fault->place << ": " << fault->message;
        EXPECT_TRUE(sameDocument(quick, thorough)) << quick.dump() << " vs " << thorough.dump();
    }
    EXPECT_EQ(fault.has_value(), strictFault.has_value());
    if (fault && strictFault) {
        EXPECT_EQ(fault->place, strictFault->place);
        EXPECT_EQ(fault->message, strictFault->message);
    }
    if (!fault && !strictFault) {
        EXPECT_TRUE(sameDocument(strict, thorough)) << strict.dump() << " vs " << thorough.dump();
    }
    return tookIt;
}

struct JsonCase {
    const char* name;
    std::string text;
    bool quick;  // the quick reader takes it (otherwise the thorough reader reads it, or refuses it)
};

std::ostream& operator<<(std::ostream& out, const JsonCase& c) { return out << c.name; }

class StrictJsonCaseTest : public ::testing::TestWithParam<JsonCase> {};

TEST_P(StrictJsonCaseTest, QuickAndThoroughReadersAgree) {
    const JsonCase& c = GetParam();
    EXPECT_EQ(expectAgreement(c.text), c.quick);
}

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A case a line, by hand.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, StrictJsonCaseTest,
    ::testing::Values(
        // Sound texts the quick reader takes.
        JsonCase{"Object", R"({"b": 1, "a": [true, false, null], "c": {"d": "e"}})", true},
        JsonCase{"Scalars", R"([0, -0, 1, -1, 0.5, -0.0, 1e3, 1E-3, 2.5e+2, "", "x"])", true},
        JsonCase{"WhitespaceAround", " \t\r\n{ \"a\" :\n[ 1 ,2 ] }\r\n\t ", true},
        JsonCase{"Escapes", R"(["\"\\\/\b\f\n\r\t", "\u0041\u00e9\u20AC\u0000x"])", true},
        JsonCase{"SurrogatePair", R"(["\ud83d\ude00", "\uD834\uDD1E"])", true},
        JsonCase{"RawUtf8", "[\"h\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xed\x9f\xbf \xf4\x8f\xbf\xbf\"]", true},
        JsonCase{"LargestIntegers", "[18446744073709551615, -9223372036854775808, 9223372036854775807]", true},
        JsonCase{"Underflow", "[1e-400, -1e-400, 2e-324, 3e-324]", true},
        JsonCase{"DoubleEdges", "[1.7976931348623157e308, 4.9e-324, 2.2250738585072014e-308, 0.1, 123456789012345678901.5]", true},
        JsonCase{"LongMantissa", "[3.14159265358979323846264338327950288419716939937510582097494459]", true},
        JsonCase{"EmptyContainers", R"({"a": {}, "b": [], "c": [{}, []]})", true},
        JsonCase{"ScalarDocument", "\"just a string\"", true},
        JsonCase{"NestedDeep", nested(200), true},
        // Sound texts left to the thorough reader.
        JsonCase{"IntegerPastUnsigned", "[18446744073709551616]", false},
        JsonCase{"IntegerPastSigned", "[-9223372036854775809]", false},
        JsonCase{"ByteOrderMark", "\xef\xbb\xbf{\"a\": 1}", false},
        JsonCase{"NestedDeeper", nested(5000), false},
        // Faults, all told by the thorough reader.
        JsonCase{"Overflow", "[1e400]", false},
        JsonCase{"NegativeOverflow", "{\"a\": -1e400}", false},
        JsonCase{"DuplicateKey", R"({"a": 1, "a": 2})", false},
        JsonCase{"DuplicateNestedInArray", R"({"x": [1, {"k": [{"a": 1, "b": 2, "a": 3}]}]})", false},
        JsonCase{"DuplicateAfterEscape", R"({"a": 1, "\u0061": 2})", false},
        JsonCase{"Comment", "{\"a\": 1 /* one */}", false},
        JsonCase{"LineComment", "// c\n{}", false},
        JsonCase{"TrailingCommaObject", R"({"a": 1,})", false},
        JsonCase{"TrailingCommaArray", "[1, 2,]", false},
        JsonCase{"LeadingZero", "[01]", false},
        JsonCase{"BareMinus", "[-]", false},
        JsonCase{"BareDot", "[1.]", false},
        JsonCase{"BareExponent", "[1e]", false},
        JsonCase{"PlusSign", "[+1]", false},
        JsonCase{"LoneHighSurrogate", R"(["\ud83d"])", false},
        JsonCase{"HighThenNotLow", R"(["\ud83d\u0041"])", false},
        JsonCase{"LoneLowSurrogate", R"(["\ude00"])", false},
        JsonCase{"ShortEscape", R"(["\u12"])", false},
        JsonCase{"UnknownEscape", R"(["\x41"])", false},
        JsonCase{"ControlCharacter", "[\"a\tb\"]", false},
        JsonCase{"NulInString", std::string("[\"a\0b\"]", 7), false},
        JsonCase{"OverlongUtf8", "[\"\xc0\xaf\"]", false},
        JsonCase{"EncodedSurrogate", "[\"\xed\xa0\x80\"]", false},
        JsonCase{"PastUnicode", "[\"\xf4\x90\x80\x80\"]", false},
        JsonCase{"TruncatedUtf8", "[\"\xe2\x82\"]", false},
        JsonCase{"StrayContinuation", "[\"\x80\"]", false},
        JsonCase{"SecondDocument", "{} {}", false},
        JsonCase{"Empty", "", false},
        JsonCase{"OnlySpace", "  \n", false},
        JsonCase{"SingleQuotes", "{'a': 1}", false},
        JsonCase{"UnquotedKey", "{a: 1}", false},
        JsonCase{"WrongLiteral", "[tru]", false},
        JsonCase{"Capitalised", "[True]", false},
        JsonCase{"UnclosedString", "[\"abc", false},
        JsonCase{"MissingColon", R"({"a" 1})", false},
        JsonCase{"MissingComma", "[1 2]", false},
        JsonCase{"FormFeedSpace", "\f[]", false}),
    [](const ::testing::TestParamInfo<JsonCase>& info) { return std::string(info.param.name); });
// clang-format on

// A document with something of everything, cut short at every byte and with a byte spoiled at
// every place: the readers agree on each.
const std::string kSample =
    "{\"name\": \"caf\xc3\xa9 \\u00e9\\ud83d\\ude00\", \"n\": [0, -0, 12, -3.5e-2, 1E+2, 18446744073709551615],\n"
    " \"deep\": {\"a\": [true, false, null, {\"b\": \"\\\"\\\\\\/\\b\\f\\n\\r\\t\"}]}, \"e\": [], \"o\": {}}";

TEST(StrictJsonTest, SampleCutShortAtEveryByte) {
    ASSERT_TRUE(expectAgreement(kSample));
    for (std::size_t n = 0; n < kSample.size(); ++n) {
        SCOPED_TRACE("first " + std::to_string(n) + " bytes");
        EXPECT_FALSE(expectAgreement(std::string_view(kSample).substr(0, n)));
    }
}

TEST(StrictJsonTest, SampleWithAByteSpoiledAnywhere) {
    for (std::size_t at = 0; at < kSample.size(); ++at) {
        for (char c : {'"', '\\', ',', '}', ']', '0', 'e', '\x01', '\x80', '\xff'}) {
            std::string text = kSample;
            text[at] = c;
            SCOPED_TRACE("byte " + std::to_string(at) + " made " + std::to_string(static_cast<unsigned char>(c)));
            expectAgreement(text);
        }
    }
}

// Numbers past a double's range: a fault by default, as the thorough reader has them; an infinity
// of their sign when asked, however they are written, and everything else as before.
TEST(StrictJsonTest, NumbersPastRangeReadAsInfinityOnlyWhenAsked) {
    const std::string text =
        R"({"e": 1e309, "m": -2.5e400, "whole": )" + std::string(400, '9') + R"(, "ok": 1.5, "n": 7})";
    JsonDocument doc;
    EXPECT_TRUE(parseStrictJson(text, doc).has_value());
    ASSERT_FALSE(parseStrictJson(text, doc, JsonNumbers::InfinityPastRange).has_value());
    const JsonValue& root = doc.root();
    EXPECT_EQ(root.find("e")->get<double>(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(root.find("m")->get<double>(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(root.find("whole")->get<double>(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(root.find("ok")->get<double>(), 1.5);
    EXPECT_TRUE(root.find("n")->is_number_integer());
    // A whole number past 64 bits but within a double's range is the double the thorough reader makes.
    ASSERT_FALSE(parseStrictJson("[18446744073709551616]", doc, JsonNumbers::InfinityPastRange).has_value());
    EXPECT_EQ(doc.root()[std::size_t{0}].get<double>(), 18446744073709551616.0);
    EXPECT_TRUE(parseStrictJson("[1e309", doc, JsonNumbers::InfinityPastRange).has_value()) << "still strict otherwise";
}

// Every JSON file the app reads: the quick reader takes each, and builds what the thorough one builds.
TEST(StrictJsonTest, TheQuickReaderTakesEveryBundledFileAndBuildsWhatTheThoroughOneBuilds) {
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(LL_CONTENT)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        SCOPED_TRACE(entry.path().string());
        EXPECT_TRUE(expectAgreement(text.str()));
        ++files;
    }
    EXPECT_GT(files, 1);
}

}  // namespace
}  // namespace ll
