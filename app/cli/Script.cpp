/*
 * Turns the text of a script into a list of timed inputs, one line at a time. `parseScript` cuts
 * the text into numbered lines and hands them to one `LineParser`, which adds either an event or
 * an error to the shared `Script` for each line that is not blank or a comment. The parser
 * remembers the time of the last accepted line, so lines must be given in file order. A faulty
 * line does not stop the work, so a script can come back with events and errors both; callers must
 * look at the errors before using the events.
 */
#include "Script.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "host/Diagnostics.h"
#include "host/Trace.h"

namespace ll {

namespace {

// Only the space and the tab separate words; other control characters are refused in `parse`, and
// a line's closing '\r' is removed before it gets there.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Splits off the first blank-separated word of `rest`.
std::string_view nextWord(std::string_view& rest) {
    // Both ends are trimmed but the blanks inside stay: from "tap  Big Button" the word is "tap"
    // and `rest` becomes "Big Button". The views point into the script's text, nothing is copied.
    rest = trim(rest);
    std::size_t end = 0;
    while (end < rest.size() && !isBlank(rest[end])) ++end;
    std::string_view word = rest.substr(0, end);
    rest = trim(rest.substr(end));
    return word;
}

std::string_view stripComment(std::string_view line) {
    // A '#' inside a word is part of it: "tap Star#2" stays whole, while "tap Star #2" is cut to
    // "tap Star ".
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || isBlank(line[i - 1]))) return line.substr(0, i);
    return line;
}

// A plain decimal number ("2", "0.25", "1e3"), the whole word, finite.
std::optional<double> parseNumber(std::string_view word) { return Trace::parseNumber(word); }

std::string shown(std::string_view word) { return "'" + std::string(word) + "'"; }

// Holds a reference to the script and a view of the file's label, so both must outlive it.
class LineParser {
public:
    LineParser(std::string_view file, Script& script) : file_(file), script_(script) {}

    void parse(std::string_view line, int number);

private:
    void fail(int number, const std::string& message) {
        // Only records the fault; the caller has to return afterwards, or the faulty line would
        // still become an event.
        script_.errors.push_back(oneLine(std::string(file_) + ":" + std::to_string(number) + ": " + message));
    }

    std::string_view file_;
    Script& script_;
    // Time and line number of the last accepted event; a line of 0 means there is none yet, and
    // the time then means nothing.
    double lastTime_ = 0.0;
    int lastLine_ = 0;
};

void LineParser::parse(std::string_view line, int number) {
    // The comment goes before the checks below, so a control character inside a comment is no
    // fault.
    line = trim(stripComment(line));
    if (line.empty()) return;
    // The cast matters where char is signed: without it the bytes of UTF-8 names, 0x80 and up,
    // would be negative and count as control characters.
    for (char c : line)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) {
            fail(number, "the line holds a control character");
            return;
        }
    std::string_view rest = line;
    const std::string_view at = nextWord(rest);
    if (at != "at") {
        fail(number, "expected 'at SECONDS tap TARGET', 'at SECONDS tap-at X Y', 'at SECONDS hold TARGET SECONDS', "
                     "'at SECONDS move X Y', 'at SECONDS drag X1 Y1 X2 Y2 ... SECONDS' or 'at SECONDS back', found " +
                         shown(at));
        return;
    }
    const std::string_view timeWord = nextWord(rest);
    if (timeWord.empty()) {
        fail(number, "'at' needs a time in seconds");
        return;
    }
    const std::optional<double> time = parseNumber(timeWord);
    if (!time) {
        fail(number, shown(timeWord) + " is not a time in seconds");
        return;
    }
    // The sign is looked at as well because -0.0 < 0.0 is false, so "-0" would pass the first
    // test.
    if (*time < 0.0 || timeWord.front() == '-') {
        fail(number, "the time " + std::string(timeWord) + " is negative");
        return;
    }
    if (*time > kMaxScriptSeconds) {
        fail(number, "the time " + std::string(timeWord) + " is beyond the limit of 86400 seconds");
        return;
    }
    // Equal times are allowed and keep the order of their lines. Refused lines do not count: after
    // times 5 and 3, a line at 4 is still compared with 5.
    if (lastLine_ > 0 && *time < lastTime_) {
        fail(number, "the time " + std::string(timeWord) + " is earlier than the time of line " +
                         std::to_string(lastLine_) + "; inputs go in time order");
        return;
    }

    ScriptEvent event;
    event.time = *time;
    event.line = number;
    event.input.origin = std::string(file_) + ":" + std::to_string(number);
    const std::string_view action = nextWord(rest);
    if (action == "tap") {
        if (rest.empty()) {
            fail(number, "'tap' needs a TARGET: an object path or a unique object name");
            return;
        }
        event.input.kind = InputEvent::Kind::Tap;
        // The target is everything left on the line, so names with blanks need no quotes.
        event.input.target = std::string(rest);
    } else if (action == "tap-at" || action == "move") {
        const std::string_view xWord = nextWord(rest);
        const std::string_view yWord = nextWord(rest);
        // A coordinate is a float of the design space: numbers beyond a float's range are refused.
        auto coordinate = [](std::string_view word) -> std::optional<double> {
            const std::optional<double> v = parseNumber(word);
            // Checked before the cast to float below, since converting a double outside a float's
            // range is undefined.
            if (!v || std::abs(*v) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
            return v;
        };
        const std::optional<double> x = coordinate(xWord);
        const std::optional<double> y = coordinate(yWord);
        // Missing words are told apart first; otherwise the message would call an empty word a bad
        // coordinate.
        if (xWord.empty() || yWord.empty()) {
            fail(number, shown(action) + " needs a point: X Y");
            return;
        }
        if (!x || !y) {
            fail(number, shown(x ? yWord : xWord) + " is not a coordinate");
            return;
        }
        if (!rest.empty()) {
            fail(number, "'" + std::string(action) + " X Y' takes nothing more, found " + shown(rest));
            return;
        }
        event.input.kind = action == "move" ? InputEvent::Kind::Move : InputEvent::Kind::TapAt;
        event.input.x = static_cast<float>(*x);
        event.input.y = static_cast<float>(*y);
    } else if (action == "drag") {
        // Points X Y, two at least, then the seconds the finger takes over them.
        std::vector<std::string_view> words;
        while (!rest.empty()) words.push_back(nextWord(rest));
        // Two points and the seconds make five words, and each further point adds two, so the
        // count must be odd. Six words mean half a point or no seconds.
        if (words.size() < 5 || words.size() % 2 == 0) {
            fail(number, "'drag' needs two points or more and the SECONDS it takes: X1 Y1 X2 Y2 ... SECONDS");
            return;
        }
        std::vector<float> points;
        for (std::size_t k = 0; k + 1 < words.size(); ++k) {
            const std::optional<double> v = parseNumber(words[k]);
            if (!v || std::abs(*v) > static_cast<double>(std::numeric_limits<float>::max())) {
                fail(number, shown(words[k]) + " is not a coordinate");
                return;
            }
            points.push_back(static_cast<float>(*v));
        }
        const std::optional<double> seconds = parseNumber(words.back());
        // Written as !(x > 0) so that a value that is not a number would be refused along with 0.
        if (!seconds || !(*seconds > 0.0) || *seconds > kMaxScriptSeconds) {
            fail(number, shown(words.back()) + " is not the time a drag takes: seconds above 0, at most 86400");
            return;
        }
        event.input.kind = InputEvent::Kind::Drag;
        event.input.x = points[0];
        event.input.y = points[1];
        // The first point is kept apart and the others follow as flat x, y pairs: "0 0 10 20 30 40
        // 2" gives x 0, y 0, path {10, 20, 30, 40} and 2 seconds.
        event.input.path.assign(points.begin() + 2, points.end());
        event.input.seconds = *seconds;
    } else if (action == "hold") {
        // The target is the rest of the line up to its last word, the seconds.
        const std::size_t cut = rest.find_last_of(" \t");
        // "hold Big Button 2" is cut at its last blank into "Big Button" and "2". With a single
        // word there is no blank, the target stays empty and the line is refused.
        const std::string_view target = cut == std::string_view::npos ? std::string_view{} : trim(rest.substr(0, cut));
        const std::string_view secondsWord = cut == std::string_view::npos ? rest : rest.substr(cut + 1);
        if (target.empty() || secondsWord.empty()) {
            fail(number, "'hold' needs a TARGET and the SECONDS it is held");
            return;
        }
        const std::optional<double> seconds = parseNumber(secondsWord);
        if (!seconds || !(*seconds > 0.0) || *seconds > kMaxScriptSeconds) {
            fail(number, shown(secondsWord) + " is not a time held: seconds above 0, at most 86400");
            return;
        }
        event.input.kind = InputEvent::Kind::Hold;
        event.input.target = std::string(target);
        event.input.seconds = *seconds;
    } else if (action == "back") {
        if (!rest.empty()) {
            fail(number, "'back' takes nothing more, found " + shown(rest));
            return;
        }
        event.input.kind = InputEvent::Kind::Back;
    } else if (action.empty()) {
        fail(
            number,
            "the time needs an input after it: tap TARGET, tap-at X Y, hold TARGET SECONDS, move X Y, drag X1 Y1 X2 Y2 ... SECONDS or back");
        return;
    } else {
        fail(number, "unknown input " + shown(action) + " (expected tap, tap-at, hold, move, drag or back)");
        return;
    }
    // Reached only by accepted lines, since each fault above returns.
    lastTime_ = *time;
    lastLine_ = number;
    script_.events.push_back(std::move(event));
}

}  // namespace

Script parseScript(std::string_view text, std::string_view fileLabel) {
    Script script;
    LineParser parser(fileLabel, script);
    // Left in place, the mark would stick to the first word, which would then not equal "at".
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 byte order mark
    int number = 0;
    while (!text.empty()) {
        ++number;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Lets files with "\r\n" line ends through, whose '\r' would otherwise be refused as a
        // control character.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        parser.parse(line, number);
    }
    return script;
}

}  // namespace ll
