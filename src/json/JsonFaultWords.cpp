/*
 * Words the fault message for a JSON text at a byte offset the caller supplies, and says at which
 * line and column it lies. unexpected() has tokenAt() read one token again from that offset, and
 * the token's kind, or the problem found inside it, becomes the text of the message. A Cursor
 * counts the bytes read on the way, and that count decides both where the quoted excerpt ends and
 * which position lineAndColumn() reports. Number overflow and a broken byte order mark have their
 * own entry points, since neither comes out of reading a token. Nothing is remembered between
 * calls, so each call must be given the whole text and offsets into it.
 */
#include "json/JsonFaultWords.h"

#include <algorithm>
#include <cstdio>

namespace ll::jsonfault {

namespace {

// Takes an int so that the -1 a Cursor returns at the end can be passed straight in and simply
// fails the test.
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isHex(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Reads a text byte by byte, as the messages count them: reading past the end counts one more.
class Cursor {
public:
    Cursor(std::string_view text, std::size_t at) : text_(text), at_(at) {}
    // The next byte, or -1 at the end.
    int next() {
        // The cast keeps bytes from 0x80 up positive where char is signed; otherwise byte 0xFF
        // would look like the -1 that marks the end.
        const int c = at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : -1;
        // Counts even at the end, so a fault at the end of a 2-byte text has 3 bytes read and is
        // reported at column 3, just past the last byte. It also lets back() undo any next()
        // alike.
        ++at_;
        return c;
    }
    void back() { --at_; }
    std::size_t read() const { return at_; }

private:
    std::string_view text_;
    std::size_t at_;
};

Token done(Token::Kind kind, const Cursor& c) { return Token{kind, "", c.read()}; }
// The byte that broke the token has already been read, so readTo includes it: it is the last one
// quoted and the one the column points at.
Token bad(const char* problem, const Cursor& c) { return Token{Token::Bad, problem, c.read()}; }

Token literal(Cursor& c, std::string_view word, Token::Kind kind) {
    // Starts at 1 because tokenAt() has already read the first letter. For "trux" the loop stops
    // after reading the x, with 4 bytes read. What follows a complete word is not looked at, so
    // "truex" still gives a True token.
    for (std::size_t i = 1; i < word.size(); ++i)
        if (c.next() != static_cast<unsigned char>(word[i])) return bad("invalid literal", c);
    return done(kind, c);
}

// The message for a control character inside a text, which must be escaped.
const char* controlCharacter(int c) {
    // Indexed by the byte itself, so the entries must stay in code order, and c must be within 0
    // to 0x1F.
    static const char* const kMessages[32] = {
        "invalid string: control character U+0000 (NUL) must be escaped to \\u0000",
        "invalid string: control character U+0001 (SOH) must be escaped to \\u0001",
        "invalid string: control character U+0002 (STX) must be escaped to \\u0002",
        "invalid string: control character U+0003 (ETX) must be escaped to \\u0003",
        "invalid string: control character U+0004 (EOT) must be escaped to \\u0004",
        "invalid string: control character U+0005 (ENQ) must be escaped to \\u0005",
        "invalid string: control character U+0006 (ACK) must be escaped to \\u0006",
        "invalid string: control character U+0007 (BEL) must be escaped to \\u0007",
        "invalid string: control character U+0008 (BS) must be escaped to \\u0008 or \\b",
        "invalid string: control character U+0009 (HT) must be escaped to \\u0009 or \\t",
        "invalid string: control character U+000A (LF) must be escaped to \\u000A or \\n",
        "invalid string: control character U+000B (VT) must be escaped to \\u000B",
        "invalid string: control character U+000C (FF) must be escaped to \\u000C or \\f",
        "invalid string: control character U+000D (CR) must be escaped to \\u000D or \\r",
        "invalid string: control character U+000E (SO) must be escaped to \\u000E",
        "invalid string: control character U+000F (SI) must be escaped to \\u000F",
        "invalid string: control character U+0010 (DLE) must be escaped to \\u0010",
        "invalid string: control character U+0011 (DC1) must be escaped to \\u0011",
        "invalid string: control character U+0012 (DC2) must be escaped to \\u0012",
        "invalid string: control character U+0013 (DC3) must be escaped to \\u0013",
        "invalid string: control character U+0014 (DC4) must be escaped to \\u0014",
        "invalid string: control character U+0015 (NAK) must be escaped to \\u0015",
        "invalid string: control character U+0016 (SYN) must be escaped to \\u0016",
        "invalid string: control character U+0017 (ETB) must be escaped to \\u0017",
        "invalid string: control character U+0018 (CAN) must be escaped to \\u0018",
        "invalid string: control character U+0019 (EM) must be escaped to \\u0019",
        "invalid string: control character U+001A (SUB) must be escaped to \\u001A",
        "invalid string: control character U+001B (ESC) must be escaped to \\u001B",
        "invalid string: control character U+001C (FS) must be escaped to \\u001C",
        "invalid string: control character U+001D (GS) must be escaped to \\u001D",
        "invalid string: control character U+001E (RS) must be escaped to \\u001E",
        "invalid string: control character U+001F (US) must be escaped to \\u001F",
    };
    return kMessages[c];
}

// Four hex digits after \u; -1 at the first byte that is not one (which is then read).
int hex4(Cursor& c) {
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = c.next();
        if (!isHex(d)) return -1;
        // Setting bit 0x20 turns A-F into a-f, so one subtraction serves both cases: 'F' becomes
        // 'f', which gives 15. Four digits give at most 0xFFFF.
        value = value * 16 + (isDigit(d) ? d - '0' : (d | 0x20) - 'a' + 10);
    }
    return value;
}

// The bytes after a lead byte of UTF-8 must each be in their range (given as pairs).
bool continuation(Cursor& c, std::initializer_list<int> ranges) {
    // Steps two at a time, so the list must hold an even count of numbers, low then high. The end
    // of the text reads as -1, which is below any low bound and so fails too.
    for (auto r = ranges.begin(); r != ranges.end(); r += 2) {
        const int b = c.next();
        if (b < r[0] || b > r[1]) return false;
    }
    return true;
}

// Reads on from just after the opening quote, which tokenAt() has consumed, up to the closing
// quote or the first fault. The content is only checked, not decoded into a value.
Token quoted(Cursor& c) {
    constexpr const char* kIllFormed = "invalid string: ill-formed UTF-8 byte";
    for (;;) {
        const int b = c.next();
        // Must come before the control character test: -1 is also below 0x20 and would index
        // outside the message table.
        if (b < 0) return bad("invalid string: missing closing quote", c);
        if (b == '"') return done(Token::Text, c);
        if (b < 0x20) return bad(controlCharacter(b), c);
        if (b == '\\') {
            const int e = c.next();
            switch (e) {
                case '"':
                case '\\':
                case '/':
                case 'b':
                case 'f':
                case 'n':
                case 'r':
                case 't': continue;
                case 'u': {
                    const int first = hex4(c);
                    if (first < 0) return bad("invalid string: '\\u' must be followed by 4 hex digits", c);
                    if (first >= 0xD800 && first <= 0xDBFF) {
                        if (c.next() != '\\' || c.next() != 'u')
                            return bad("invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF",
                                       c);
                        const int second = hex4(c);
                        if (second < 0) return bad("invalid string: '\\u' must be followed by 4 hex digits", c);
                        if (second < 0xDC00 || second > 0xDFFF)
                            return bad("invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF",
                                       c);
                    } else if (first >= 0xDC00 && first <= 0xDFFF) {
                        return bad("invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF", c);
                    }
                    continue;
                }
                default: return bad("invalid string: forbidden character after backslash", c);
            }
        }
        if (b < 0x80) continue;
        bool ok;
        // The lead byte fixes how many bytes follow and how far the first of them may range. The
        // narrowed ranges shut out overlong forms (after 0xE0 and 0xF0), surrogates (after 0xED)
        // and code points above U+10FFFF (after 0xF4). Bytes 0x80 to 0xC1 and 0xF5 to 0xFF cannot
        // lead, so they fail without reading further.
        if (b >= 0xC2 && b <= 0xDF)
            ok = continuation(c, {0x80, 0xBF});
        else if (b == 0xE0)
            ok = continuation(c, {0xA0, 0xBF, 0x80, 0xBF});
        else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF)
            ok = continuation(c, {0x80, 0xBF, 0x80, 0xBF});
        else if (b == 0xED)
            ok = continuation(c, {0x80, 0x9F, 0x80, 0xBF});
        else if (b == 0xF0)
            ok = continuation(c, {0x90, 0xBF, 0x80, 0xBF, 0x80, 0xBF});
        else if (b >= 0xF1 && b <= 0xF3)
            ok = continuation(c, {0x80, 0xBF, 0x80, 0xBF, 0x80, 0xBF});
        else if (b == 0xF4)
            ok = continuation(c, {0x80, 0x8F, 0x80, 0xBF, 0x80, 0xBF});
        else
            ok = false;
        if (!ok) return bad(kIllFormed, c);
    }
}

// A number ends at the first byte that cannot continue it, which is read and put back.
Token number(Cursor& c, int first) {
    // Holds the first digit after an optional minus, which decides whether more integer digits may
    // follow.
    int digit = first;
    if (first == '-') {
        digit = c.next();
        if (!isDigit(digit)) return bad("invalid number; expected digit after '-'", c);
    }
    int b = c.next();
    // A leading zero stands alone: "01" ends as the number 0 with one byte read, and the 1 is left
    // for the next token.
    if (digit != '0')
        while (isDigit(b)) b = c.next();
    if (b == '.') {
        b = c.next();
        // At least one digit must follow the point. On failure the wrong byte is not put back, so
        // "1.x" is quoted up to and including the x.
        if (!isDigit(b)) return bad("invalid number; expected digit after '.'", c);
        do b = c.next();
        while (isDigit(b));
    }
    if (b == 'e' || b == 'E') {
        b = c.next();
        if (b == '+' || b == '-') {
            b = c.next();
            if (!isDigit(b)) return bad("invalid number; expected digit after exponent sign", c);
        } else if (!isDigit(b)) {
            return bad("invalid number; expected '+', '-', or digit after exponent", c);
        }
        do b = c.next();
        while (isDigit(b));
    }
    // Each path here has read one byte too many, or counted the end once. Putting it back makes
    // readTo the offset just past the number, so "12," gives 2 rather than 3.
    c.back();
    return done(Token::Number, c);
}

const char* tokenName(Token::Kind kind) {
    switch (kind) {
        case Token::BeginArray: return "'['";
        case Token::EndArray: return "']'";
        case Token::BeginObject: return "'{'";
        case Token::EndObject: return "'}'";
        case Token::Colon: return "':'";
        case Token::Comma: return "','";
        case Token::True: return "true literal";
        case Token::False: return "false literal";
        case Token::Null: return "null literal";
        case Token::Text: return "string literal";
        case Token::Number: return "number literal";
        case Token::EndOfInput: return "end of input";
        default: return "<parse error>";
    }
}

// What was read, with control characters shown as <U+001F>.
std::string shown(std::string_view bytes) {
    std::string out;
    for (const char ch : bytes) {
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there
        // and be taken for control characters.
        if (static_cast<unsigned char>(ch) <= 0x1F) {
            char code[12];
            std::snprintf(code, sizeof code, "<U+%.4X>", static_cast<unsigned>(static_cast<unsigned char>(ch)));
            out += code;
        } else {
            out += ch;
        }
    }
    return out;
}

std::string_view readBetween(std::string_view text, std::size_t from, std::size_t to) {
    // A token that ran into the end has readTo one past the size, hence the clamp. An empty or
    // reversed range gives an empty view, which also keeps substr() from throwing on a start
    // beyond the end.
    to = std::min(to, text.size());
    return from < to ? text.substr(from, to - from) : std::string_view();
}

JsonFault syntaxFault(std::string_view text, const Token& t, std::size_t quoteFrom, const char* context,
                      const char* expected) {
    // A Bad token tells its problem and quotes the bytes from quoteFrom to readTo; a well-formed
    // token in the wrong place is only named, and quoteFrom goes unused. A null expected leaves
    // out the last clause.
    std::string message = std::string("malformed JSON: syntax error while parsing ") + context + " - ";
    if (t.kind == Token::Bad)
        message += std::string(t.problem) + "; last read: '" + shown(readBetween(text, quoteFrom, t.readTo)) + "'";
    else
        message += std::string("unexpected ") + tokenName(t.kind);
    if (expected) message += std::string("; expected ") + expected;
    return JsonFault{lineAndColumn(text, t.readTo), message};
}

}  // namespace

// start must be the offset of the token's first byte: white space is not skipped here and would
// come back as an invalid literal.
Token tokenAt(std::string_view text, std::size_t start) {
    Cursor c(text, start);
    const int b = c.next();
    switch (b) {
        case '[': return done(Token::BeginArray, c);
        case ']': return done(Token::EndArray, c);
        case '{': return done(Token::BeginObject, c);
        case '}': return done(Token::EndObject, c);
        case ':': return done(Token::Colon, c);
        case ',': return done(Token::Comma, c);
        case 't': return literal(c, "true", Token::True);
        case 'f': return literal(c, "false", Token::False);
        case 'n': return literal(c, "null", Token::Null);
        case '"': return quoted(c);
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9': return number(c, b);
        // A zero byte counts as the end of the input, just as the real end does.
        case 0:
        case -1: return done(Token::EndOfInput, c);
        default: return bad("invalid literal", c);
    }
}

JsonFault unexpected(std::string_view text, std::size_t start, std::size_t lastTextOrNumber, Wanted wanted) {
    const Token t = tokenAt(text, start);
    // A text or a number starts what the message quotes; anything else adds to what came before.
    const int first = start < text.size() ? static_cast<unsigned char>(text[start]) : -1;
    const bool startsQuote = first == '"' || first == '-' || isDigit(first);
    // For "[1,x]" with the fault at 3 and the last number at 1, the excerpt is "1,x" and the
    // position is column 4.
    const std::size_t quoteFrom = startsQuote ? start : lastTextOrNumber;
    switch (wanted) {
        case Wanted::Value:
            // When the token itself is broken, its problem says enough and the list of what could
            // start a value is dropped. The other cases name what they expected either way.
            return syntaxFault(text, t, quoteFrom, "value", t.kind == Token::Bad ? nullptr : "'[', '{', or a literal");
        case Wanted::ObjectKey: return syntaxFault(text, t, quoteFrom, "object key", "string literal");
        case Wanted::ObjectSeparator: return syntaxFault(text, t, quoteFrom, "object separator", "':'");
        case Wanted::ObjectNext: return syntaxFault(text, t, quoteFrom, "object", "'}'");
        case Wanted::ArrayNext: return syntaxFault(text, t, quoteFrom, "array", "']'");
        // Covers whatever follows a finished value: for a stray 2 the message reads "unexpected
        // number literal; expected end of input".
        default: return syntaxFault(text, t, quoteFrom, "value", "end of input");
    }
}

// The caller has already found the overflow; end is the offset just past the number. For "1e999"
// from 0 to 5, the whole number is quoted and the position is its last digit, column 5.
JsonFault numberPastRange(std::string_view text, std::size_t start, std::size_t end) {
    return JsonFault{lineAndColumn(text, end),
                     "malformed JSON: number overflow parsing '" + std::string(readBetween(text, start, end)) + "'"};
}

JsonFault brokenByteOrderMark(std::string_view text) {
    Cursor c(text, 0);
    c.next();
    // The first byte is taken as read, and the third is read only when the second is right. The
    // excerpt thus stops at the first wrong byte: 0xEF 0x41 reports column 2, 0xEF 0xBB 0x41
    // column 3.
    if (c.next() == 0xBB) c.next();
    const Token t{Token::Bad, "invalid BOM; must be 0xEF 0xBB 0xBF if given", c.read()};
    return syntaxFault(text, t, 0, "value", nullptr);
}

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

}  // namespace ll::jsonfault
