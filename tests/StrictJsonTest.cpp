/*
 * Checks the strict JSON reader by its exact words: what a sound text becomes, and which message
 * and place a faulty one is given. parseStrictJson fills a document passed in by the caller and
 * returns an empty result when the text is sound, so a truthy result means a fault. Table cases
 * pass through outcome(), which folds either result into one line to compare, while the sample cut
 * and spoiled byte by byte passes through fixtureLine() and is matched with a stored file. The
 * remaining tests walk the parsed tree, look up one top-level key, or write bundled files out and
 * read them again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "json/StrictJson.h"

namespace ll {
namespace {

namespace fs = std::filesystem;

// What a reading gives, in one line: "sound: DOCUMENT" (the document written back as JSON) or
// "PLACE: MESSAGE".
std::string outcome(std::string_view text, JsonNumbers numbers = JsonNumbers::Finite) {
    // The document is local, so each call starts from an empty one and nothing carries over
    // between cases.
    JsonDocument doc;
    const auto fault = parseStrictJson(text, doc, numbers);
    return fault ? fault->place + ": " + fault->message : "sound: " + doc.root().dump();
}

// One row of the table. The name becomes part of the test's name in GoogleTest, so it must be
// unique among the rows and made of letters and digits, without spaces or dashes.
struct JsonCase {
    const char* name;
    // A std::string rather than a char pointer because some texts hold a NUL byte. Those rows pass
    // the length explicitly, as in std::string("[1,\0]", 5); built from the bare literal, the text
    // would end at the NUL and the case would test "[1,".
    std::string text;
    std::string expected;  // the outcome
};

// GoogleTest prints a parameter through this operator when a case is listed or fails; without it
// the struct would be shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const JsonCase& c) { return out << c.name; }

// Holds no state of its own; it exists to tie the parameter type to the suite name that TEST_P and
// the instantiation share.
class StrictJsonCaseTest : public ::testing::TestWithParam<JsonCase> {};

// One comparison covers both kinds of row, since a sound reading and a fault both arrive as a
// single string.
TEST_P(StrictJsonCaseTest, ReadsOrTellsTheFault) { EXPECT_EQ(outcome(GetParam().text), GetParam().expected); }

// Gives depth opening brackets and then as many closing ones: nested(3) is "[[[]]]". The depth
// must not be negative, as it is converted to an unsigned count.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The shared start of messages for faults met while a value is read. Rows put the place before it
// as std::string("...") + kValue, because two char pointers cannot be added. Faults in an object
// key, after a key or after an element name another context and are written out whole.
constexpr const char* kValue = "malformed JSON: syntax error while parsing value - ";

// Columns start at 1 and count bytes, a byte order mark included: "[tru]" fails at column 5, and
// at 8 with the three mark bytes before it. The column is that of the last byte read, so "[1e400]"
// gives 6, the number's last digit, while "[1e]" gives 4, the bracket that broke the number.
// Running out of text counts one further: the five bytes of an unclosed "abc give column 6. A
// repeated key is told ahead of a syntax fault later in the text, and keys are compared after
// their escapes are decoded.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrictJsonCaseTest,
    ::testing::Values(
        // Sound texts: keys in byte order, numbers of three kinds (-0 is a signed whole number).
        JsonCase{"Object", R"({"b": 1, "a": [true, false, null], "c": {"d": "e"}})",
                 R"(sound: {"a":[true,false,null],"b":1,"c":{"d":"e"}})"},
        JsonCase{"Scalars", R"([0, -0, 1, -1, 0.5, -0.0, 1e3, 1E-3, 2.5e+2, "", "x"])",
                 R"(sound: [0,0,1,-1,0.5,-0.0,1000.0,0.001,250.0,"","x"])"},
        JsonCase{"WhitespaceAround", " \t\r\n{ \"a\" :\n[ 1 ,2 ] }\r\n\t ", R"(sound: {"a":[1,2]})"},
        JsonCase{"Escapes", R"(["\"\\\/\b\f\n\r\t", "\u0041\u00e9\u20AC\u0000x"])",
                 "sound: [\"\\\"\\\\/\\b\\f\\n\\r\\t\",\"A\xc3\xa9\xe2\x82\xac\\u0000x\"]"},
        JsonCase{"SurrogatePair", R"(["\ud83d\ude00", "\uD834\uDD1E"])",
                 "sound: [\"\xf0\x9f\x98\x80\",\"\xf0\x9d\x84\x9e\"]"},
        JsonCase{"LargestIntegers", "[18446744073709551615, -9223372036854775808, 9223372036854775807]",
                 "sound: [18446744073709551615,-9223372036854775808,9223372036854775807]"},
        JsonCase{"IntegerPastUnsigned", "[18446744073709551616]", "sound: [1.8446744073709552e+19]"},
        JsonCase{"IntegerPastSigned", "[-9223372036854775809]", "sound: [-9.223372036854776e+18]"},
        JsonCase{"Underflow", "[1e-400, -1e-400, 5e-324]", "sound: [0.0,-0.0,5e-324]"},
        JsonCase{"ZeroWithAHugeExponent", "[0e400, 0.0e999, 0.001e310]", "sound: [0.0,0.0,1e+307]"},
        JsonCase{"LargestDouble", "[1.7976931348623157e308]", "sound: [1.7976931348623157e+308]"},
        JsonCase{"ByteOrderMark", "\xef\xbb\xbf{\"a\": 1}", R"(sound: {"a":1})"},
        JsonCase{"NulEndsTheText", std::string("{}\0 anything", 12), "sound: {}"},
        // Faults, each in the words and at the place the app has always given.
        JsonCase{"Overflow", "[1e400]", "line 1, column 6: malformed JSON: number overflow parsing '1e400'"},
        JsonCase{"NegativeOverflow", "{\"a\": -1e400}",
                 "line 1, column 12: malformed JSON: number overflow parsing '-1e400'"},
        JsonCase{"OverflowOfAWholeNumber", "[" + std::string(400, '9') + "]",
                 "line 1, column 401: malformed JSON: number overflow parsing '" + std::string(400, '9') + "'"},
        JsonCase{"DuplicateKey", R"({"a": 1, "a": 2})", "/a: the key \"a\" is given twice"},
        JsonCase{"DuplicateNestedInArray", R"({"x": [1, {"k": [{"a": 1, "b": 2, "a": 3}]}]})",
                 "/x/1/k/0/a: the key \"a\" is given twice"},
        JsonCase{"DuplicateAfterEscape", R"({"a": 1, "\u0061": 2})", "/a: the key \"a\" is given twice"},
        JsonCase{
            "DuplicateInALargeObject",
            R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9,"j":10,"k":11,"l":12,"m":13,"n":14,"o":15,"p":16,"q":17,"r":18,"a":19})",
            "/a: the key \"a\" is given twice"},
        JsonCase{"DuplicateBeforeAFault", R"({"a": 1, "a": 2, )", "/a: the key \"a\" is given twice"},
        JsonCase{
            "Comment", "{\"a\": 1 /* one */}",
            "line 1, column 9: malformed JSON: syntax error while parsing object - invalid literal; last read: '1 /'; expected '}'"},
        JsonCase{"LineComment", "// c\n{}",
                 std::string("line 1, column 1: ") + kValue + "invalid literal; last read: '/'"},
        JsonCase{
            "TrailingCommaObject", R"({"a": 1,})",
            "line 1, column 9: malformed JSON: syntax error while parsing object key - unexpected '}'; expected string literal"},
        JsonCase{"TrailingCommaArray", "[1, 2,]",
                 std::string("line 1, column 7: ") + kValue + "unexpected ']'; expected '[', '{', or a literal"},
        JsonCase{
            "LeadingZero", "[01]",
            "line 1, column 3: malformed JSON: syntax error while parsing array - unexpected number literal; expected ']'"},
        JsonCase{
            "BareMinus", "[-]",
            std::string("line 1, column 3: ") + kValue + "invalid number; expected digit after '-'; last read: '-]'"},
        JsonCase{
            "BareDot", "[1.]",
            std::string("line 1, column 4: ") + kValue + "invalid number; expected digit after '.'; last read: '1.]'"},
        JsonCase{"BareExponent", "[1e]",
                 std::string("line 1, column 4: ") + kValue +
                     "invalid number; expected '+', '-', or digit after exponent; last read: '1e]'"},
        JsonCase{"ExponentSignAlone", "1.5e+",
                 std::string("line 1, column 6: ") + kValue +
                     "invalid number; expected digit after exponent sign; last read: '1.5e+'"},
        JsonCase{"PlusSign", "[+1]", std::string("line 1, column 2: ") + kValue + "invalid literal; last read: '[+'"},
        JsonCase{
            "LoneHighSurrogate", R"(["\ud83d"])",
            std::string("line 1, column 9: ") + kValue +
                "invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last read: '\"\\ud83d\"'"},
        JsonCase{"LoneLowSurrogate", R"(["ok", "\udfff"])",
                 std::string("line 1, column 14: ") + kValue +
                     "invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF; last read: '\"\\udfff'"},
        JsonCase{
            "LoneLowSurrogateInAKey", R"({"\ude00": 1})",
            "line 1, column 8: malformed JSON: syntax error while parsing object key - invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF; last read: '\"\\ude00'; expected string literal"},
        JsonCase{"ShortEscape", R"(["\u12"])",
                 std::string("line 1, column 7: ") + kValue +
                     "invalid string: '\\u' must be followed by 4 hex digits; last read: '\"\\u12\"'"},
        JsonCase{"UnknownEscape", R"(["\x41"])",
                 std::string("line 1, column 4: ") + kValue +
                     "invalid string: forbidden character after backslash; last read: '\"\\x'"},
        JsonCase{
            "ControlCharacter", "[\"a\tb\"]",
            std::string("line 1, column 4: ") + kValue +
                "invalid string: control character U+0009 (HT) must be escaped to \\u0009 or \\t; last read: '\"a<U+0009>'"},
        JsonCase{
            "NulInString", std::string("[\"a\0b\"]", 7),
            std::string("line 1, column 4: ") + kValue +
                "invalid string: control character U+0000 (NUL) must be escaped to \\u0000; last read: '\"a<U+0000>'"},
        JsonCase{
            "OverlongUtf8", "[\"\xc0\xaf\"]",
            std::string("line 1, column 3: ") + kValue + "invalid string: ill-formed UTF-8 byte; last read: '\"\xc0'"},
        JsonCase{"EncodedSurrogate", "[\"\xed\xa0\x80\"]",
                 std::string("line 1, column 4: ") + kValue +
                     "invalid string: ill-formed UTF-8 byte; last read: '\"\xed\xa0'"},
        JsonCase{"TruncatedUtf8", "[\"\xe2\x82\"]",
                 std::string("line 1, column 5: ") + kValue +
                     "invalid string: ill-formed UTF-8 byte; last read: '\"\xe2\x82\"'"},
        JsonCase{"BrokenByteOrderMark", "\xef\xbb\xbe{}",
                 std::string("line 1, column 3: ") + kValue +
                     "invalid BOM; must be 0xEF 0xBB 0xBF if given; last read: '\xef\xbb\xbe'"},
        JsonCase{"ByteOrderMarkThenAFault", "\xef\xbb\xbf[tru]",
                 std::string("line 1, column 8: ") + kValue + "invalid literal; last read: '\xef\xbb\xbf[tru]'"},
        JsonCase{"SecondDocument", "{} {}",
                 std::string("line 1, column 4: ") + kValue + "unexpected '{'; expected end of input"},
        JsonCase{
            "Empty", "",
            std::string("line 1, column 1: ") + kValue + "unexpected end of input; expected '[', '{', or a literal"},
        JsonCase{
            "OnlySpace", "  \n",
            std::string("line 2, column 1: ") + kValue + "unexpected end of input; expected '[', '{', or a literal"},
        JsonCase{
            "SingleQuotes", "{'a': 1}",
            "line 1, column 2: malformed JSON: syntax error while parsing object key - invalid literal; last read: '{''; expected string literal"},
        JsonCase{"WrongLiteral", "[tru]",
                 std::string("line 1, column 5: ") + kValue + "invalid literal; last read: '[tru]'"},
        JsonCase{"LiteralAfterAText", R"(["a", tru])",
                 std::string("line 1, column 10: ") + kValue + "invalid literal; last read: '\"a\", tru]'"},
        JsonCase{
            "UnclosedString", "[\"abc",
            std::string("line 1, column 6: ") + kValue + "invalid string: missing closing quote; last read: '\"abc'"},
        JsonCase{
            "MissingColon", R"({"a" 1})",
            "line 1, column 6: malformed JSON: syntax error while parsing object separator - unexpected number literal; expected ':'"},
        JsonCase{
            "MissingComma", "[1 2]",
            "line 1, column 4: malformed JSON: syntax error while parsing array - unexpected number literal; expected ']'"},
        JsonCase{
            "MissingMemberComma", "{\"a\":1 \"b\"",
            "line 1, column 10: malformed JSON: syntax error while parsing object - unexpected string literal; expected '}'"},
        JsonCase{
            "NulWhereAValueIs", std::string("[1,\0]", 5),
            std::string("line 1, column 4: ") + kValue + "unexpected end of input; expected '[', '{', or a literal"},
        JsonCase{"FormFeedSpace", "\f[]",
                 std::string("line 1, column 1: ") + kValue + "invalid literal; last read: '<U+000C>'"},
        JsonCase{"FaultOnALaterLine", "{\n  \"a\": [1,\n    2,,\n  ]\n}",
                 std::string("line 3, column 7: ") + kValue + "unexpected ','; expected '[', '{', or a literal"}),
    [](const ::testing::TestParamInfo<JsonCase>& info) { return std::string(info.param.name); });

// Nesting far deeper than a call stack could follow is read, and freed, without recursion.
TEST(StrictJsonTest, ReadsNestingOfAnyDepth) {
    // A shallow text first, to show that the helper builds what the deep case below relies on.
    EXPECT_EQ(outcome(nested(3)), "sound: [[[]]]");
    JsonDocument doc;
    // Stops the test on a fault, since the walk below only makes sense on a complete document.
    ASSERT_FALSE(parseStrictJson(nested(100000), doc));
    // The walk follows a pointer in a loop, so the test itself uses no stack for each level
    // either.
    const JsonValue* v = &doc.root();
    int depth = 0;
    while (v->is_array() && !v->empty()) v = &v->front(), ++depth;
    // There are 100000 arrays but the innermost is empty and ends the walk, so one step fewer is
    // taken; nested(3) would give 2.
    EXPECT_EQ(depth, 99999);
    // A fault deep inside, with 50000 arrays still open. The column adds up as 5 bytes for the
    // opening brace, key and colon, 50000 brackets and 5 bytes of number: 50010.
    EXPECT_EQ(outcome("{\"a\":" + std::string(50000, '[') + "1e400"),
              "line 1, column 50010: malformed JSON: number overflow parsing '1e400'");
}

// A document with something of everything, cut short at every byte and with a byte spoiled at
// every place: each fault in the words and at the place the app has always given them
// (fixtures/json/sample-faults.txt, one line for each).
const std::string kSample =
    "{\"name\": \"caf\xc3\xa9 \\u00e9\\ud83d\\ude00\", \"n\": [0, -0, 12, -3.5e-2, 1E+2, 18446744073709551615],\n"
    " \"deep\": {\"a\": [true, false, null, {\"b\": \"\\\"\\\\\\/\\b\\f\\n\\r\\t\"}]}, \"e\": [], \"o\": {}}";

// A line of the fixture: control characters, backslashes and bytes beyond ASCII as \xNN.
std::string fixtureLine(const std::string& what, std::string_view text) {
    // Unlike outcome(), a sound text is told by the bare word, without its document, because the
    // fixture records faults and not contents.
    JsonDocument doc;
    const auto fault = parseStrictJson(text, doc);
    const std::string told = fault ? fault->place + ": " + fault->message : "sound";
    std::string out = what + " ";
    // Taken as unsigned char so that a byte such as 0x80 stays 128. As a signed char it would be
    // widened to a negative int and print as ffffff80 instead of 80.
    for (const unsigned char c : told) {
        // Escaping control characters keeps a message on one line, which the fixture's reading by
        // lines depends on. The backslash is escaped as well, so that a literal "\x41" in a
        // message cannot be mistaken for an escaped byte.
        if (c < 0x20 || c >= 0x7f || c == '\\') {
            // Needs five bytes: the backslash, the x, two hex digits and the closing NUL.
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The order in which lines are made here is the order of lines in the fixture: first all the cuts,
// then five spoiled texts for each position. That makes six lines for each byte of the sample, so
// changing kSample or the list of spoiling bytes means the fixture must change with it.
TEST(StrictJsonTest, SampleCutShortOrSpoiledAnywhereIsToldAsBefore) {
    // If the file cannot be opened no lines are read, and the comparison of sizes below fails.
    std::ifstream in(std::string(LL_FIXTURES) + "/json/sample-faults.txt");
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    std::vector<std::string> told;
    // Starts with the empty text and stops one byte short of the whole, which is sound. Each cut
    // is a view into kSample with the rest of the sample still behind it, so a reader that ran
    // past the view's end would find more text and miss the fault.
    for (std::size_t n = 0; n < kSample.size(); ++n)
        told.push_back(fixtureLine("cut " + std::to_string(n), std::string_view(kSample).substr(0, n)));
    for (std::size_t at = 0; at < kSample.size(); ++at) {
        // The bytes that open or close a string, start an escape, separate elements or extend a
        // number, and 0x80, which is ill-formed UTF-8 unless it continues a sequence. Some
        // replacements leave the text sound: position 1 already holds a quote, so spoiling it with
        // a quote changes nothing and its line ends in "sound".
        for (const char c : {'"', '\\', ',', '0', '\x80'}) {
            // A fresh copy for each replacement, so that exactly one position differs from the
            // sample.
            std::string text = kSample;
            text[at] = c;
            char code[4];
            // The cast keeps 0x80 to two digits, which with the closing NUL fit the four bytes.
            std::snprintf(code, sizeof code, "%02x", static_cast<unsigned char>(c));
            told.push_back(fixtureLine("byte " + std::to_string(at) + " " + code, text));
        }
    }
    // Must stop the test on a mismatch, as the loop below indexes both lists by the same number.
    ASSERT_EQ(told.size(), expected.size());
    for (std::size_t i = 0; i < told.size(); ++i) EXPECT_EQ(told[i], expected[i]);
    // Shows that the uncut sample has no fault of its own, so those recorded come from the cut or
    // the spoiled byte.
    EXPECT_EQ(fixtureLine("whole", kSample), "whole sound");
}

// Numbers past a double's range: a fault by default; an infinity of their sign when asked, however
// they are written, and everything else as before. A text with a fault is told as by default.
TEST(StrictJsonTest, NumbersPastRangeReadAsInfinityOnlyWhenAsked) {
    // The three ways past the range are a positive exponent form, a negative one and 400 plain
    // digits. The last three numbers are controls that must read the same in either mode.
    const std::string text =
        R"({"e": 1e309, "m": -2.5e400, "whole": )" + std::string(400, '9') + R"(, "zero": 0e999, "ok": 1.5, "n": 7})";
    JsonDocument doc;
    // By default the first number past the range ends the reading: six bytes stand before 1e309,
    // whose fifth and last byte is at column 11.
    EXPECT_EQ(outcome(text), "line 1, column 11: malformed JSON: number overflow parsing '1e309'");
    ASSERT_FALSE(parseStrictJson(text, doc, JsonNumbers::InfinityPastRange).has_value());
    // Refers into doc, so doc must not be parsed into again while root is in use; the outcome()
    // calls below have a document of their own.
    const JsonValue& root = doc.root();
    EXPECT_EQ(root.find("e")->get<double>(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(root.find("m")->get<double>(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(root.find("whole")->get<double>(), std::numeric_limits<double>::infinity());
    // A zero stays zero whatever its exponent, so 0e999 is not past the range.
    EXPECT_EQ(root.find("zero")->get<double>(), 0.0);
    EXPECT_EQ(root.find("ok")->get<double>(), 1.5);
    // Asking for infinities does not turn whole numbers within range into doubles.
    EXPECT_TRUE(root.find("n")->is_number_integer());
    // A whole number past 64 bits but within a double's range is that double.
    EXPECT_EQ(outcome("[18446744073709551616]", JsonNumbers::InfinityPastRange), "sound: [1.8446744073709552e+19]");
    // The array is never closed, so the text is faulty even in this mode. What is told is the
    // overflow at column 6, as by default, and not the missing bracket after it.
    EXPECT_EQ(outcome("[1e309", JsonNumbers::InfinityPastRange),
              "line 1, column 6: malformed JSON: number overflow parsing '1e309'");
    // The same with a bad escape after the number: the overflow comes first in the text and is the
    // one told.
    EXPECT_EQ(outcome("[1e309, \"\\x\"]", JsonNumbers::InfinityPastRange),
              "line 1, column 6: malformed JSON: number overflow parsing '1e309'");
    // With 1e5 in range there is no overflow to tell, so the bad escape itself is reported, at the
    // x in column 9.
    EXPECT_EQ(outcome("[1e5, \"\\x\"]", JsonNumbers::InfinityPastRange),
              std::string("line 1, column 9: ") + kValue +
                  "invalid string: forbidden character after backslash; last read: '\"\\x'");
}

// The top-level text of one key, read no further than it.
TEST(StrictJsonTest, LeadingTopLevelText) {
    // The text breaks off inside the array, yet the value is found, because reading ends once the
    // key's text is known.
    EXPECT_EQ(leadingTopLevelText(R"({"scene": "Main Menu", "objects": [)", "scene"), "Main Menu");
    // A byte order mark is passed over, and a key of the same name inside a nested object does not
    // count.
    EXPECT_EQ(leadingTopLevelText("\xef\xbb\xbf{\"a\": {\"scene\": \"inner\"}, \"scene\": \"outer\"}", "scene"),
              "outer");
    // The key is there but its value is a number, which gives no result rather than "3".
    EXPECT_EQ(leadingTopLevelText(R"({"scene": 3})", "scene"), std::nullopt);
    // The top level must be an object; one inside an array is not searched.
    EXPECT_EQ(leadingTopLevelText(R"([{"scene": "x"}])", "scene"), std::nullopt);
    // A fault ahead of the key gives no result, even though the key follows it.
    EXPECT_EQ(leadingTopLevelText(R"({"a": tru, "scene": "x"})", "scene"), std::nullopt);
    EXPECT_EQ(leadingTopLevelText(R"({"a": 1})", "scene"), std::nullopt);
    // A number is read as parseStrictJson reads it, however it is written.
    EXPECT_EQ(leadingTopLevelText(R"({"a": 0e400, "scene": "x"})", "scene"), "x");
    // Past the range is a fault here as in the default mode, so the key after it is not reached.
    EXPECT_EQ(leadingTopLevelText(R"({"a": 1e400, "scene": "x"})", "scene"), std::nullopt);
}

// Every JSON file the app reads is sound, and reads back as itself once written.
TEST(StrictJsonTest, EveryBundledFileIsSoundAndReadsBackAsWritten) {
    int files = 0;
    // Walks subdirectories too, so a JSON file added anywhere below the content directory is
    // covered without a change here.
    for (const auto& entry : fs::recursive_directory_iterator(LL_CONTENT)) {
        if (entry.path().extension() != ".json") continue;
        // Binary mode hands the reader the bytes as stored, with no translation of line endings.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Names the file in any failure during this turn of the loop; the messages below would not
        // tell which one it was.
        SCOPED_TRACE(entry.path().string());
        const std::string source = text.str();
        JsonDocument doc, again;
        ASSERT_FALSE(parseStrictJson(source, doc));
        // The comparison is between two written forms and not with the source, whose spacing and
        // key order may differ: {"b": 1, "a": 2} is written as {"a":2,"b":1}.
        const std::string written = doc.root().dump();
        ASSERT_FALSE(parseStrictJson(written, again));
        EXPECT_EQ(again.root().dump(), written);
        ++files;
    }
    // Guards against a pass that checked nothing, as when the directory holds no JSON files; at
    // least two must have been read.
    EXPECT_GT(files, 1);
}

}  // namespace
}  // namespace ll
