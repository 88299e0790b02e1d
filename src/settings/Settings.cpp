/*
 * Turns the settings record, a JSON text, into Settings and back. Reading checks size, syntax and
 * version first, then takes the fields one by one: a bad one is dropped or brought into range and
 * the rest is still read, with the complaints gathered in one problem text. Writing builds the
 * text by hand and replaces values that the reader would refuse. The two halves share their keys
 * and limits, so a change to one needs the same change in the other.
 */
#include "settings/Settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>

#include "json/StrictJson.h"

namespace ll {

namespace {

using json = JsonValue;

// Caps the counts before they are cast to int: 1e9 fits a 32-bit int, while casting a double
// beyond int's range is undefined.
constexpr double kMaxRounds = 1e9;

// Walks the parsed record and fills the caller's Settings. An absent optional key leaves its field
// at the default; a value of the wrong type is noted and reading goes on, so one bad field does
// not cost the others.
class Reader {
public:
    // Keeps a reference, so the problem text must outlive the reader; each note shows in it at
    // once.
    explicit Reader(std::string& problem) : problem_(problem) {}

    void note(const std::string& what) {
        if (!problem_.empty()) problem_ += "; ";
        problem_ += what;
    }

    // A number this record can use: finite (a number past a double's range reads as infinite).
    const json* number(const json& value, const std::string& where, const char* what) {
        // Null means that the fault is already noted. Callers therefore test the pointer again
        // before they add a note of their own, or one fault would be reported twice.
        if (!value.is_number()) {
            note(where + " is not " + what);
            return nullptr;
        }
        if (!std::isfinite(value.get<double>())) {
            note(where + " is out of range");
            return nullptr;
        }
        return &value;
    }

    void flag(const json& root, const char* key, bool& out) {
        const auto it = root.find(key);
        if (it == root.end()) return;
        if (it->is_boolean())
            out = it->get<bool>();
        else
            note(std::string(key) + " is not true or false");
    }

    void volume(const json& root, const char* key, double& out) {
        const auto it = root.find(key);
        if (it == root.end()) return;
        const json* n = number(*it, key, "a number");
        if (!n) return;
        const double v = n->get<double>();
        // The clamped value is used even when it is noted: 1.5 becomes 1 and -0.2 becomes 0.
        out = std::clamp(v, 0.0, 1.0);
        if (out != v) note(std::string(key) + " is outside 0-1");
    }

    // Where the lessons being read are in the record: "played" (version 1) or "children/N/played".
    std::string at = "played";

    // Fills a local record and adds it to the map at the end. Only a missing name or a value that
    // is no object drops the whole lesson; a fault in one of its fields costs that field or entry
    // alone.
    void lesson(const std::string& name, const json& value, std::map<std::string, LessonProgress>& played) {
        if (name.empty() || !value.is_object()) {
            note(at + ": a lesson without a name or a record");
            return;
        }
        LessonProgress progress;
        roundFields(value, at + "/" + name, progress);
        if (const auto t = value.find("traced"); t != value.end()) {
            if (!t->is_object()) {
                note(at + "/" + name + "/traced is not an object");
            } else {
                for (const auto& [item, times] : t->items()) {
                    // An empty name skips number(), so n is null and the entry gets just the one
                    // note about its name.
                    const json* n = item.empty()
                                        ? nullptr
                                        : number(times, at + "/" + name + "/traced/" + std::string(item), "a count");
                    if (item.empty()) note(at + "/" + name + "/traced: an item without a name");
                    if (!n) continue;
                    if (n->get<double>() < 1.0) {
                        note(at + "/" + name + "/traced/" + std::string(item) + " is not a count above 0");
                        continue;
                    }
                    // The test above comes before the rounding, so a stored count is at least 1:
                    // 2.7 is kept as 2 and 0.5 has already been refused.
                    const double v = std::min(std::floor(n->get<double>()), kMaxRounds);
                    // The hint makes the insertion cheap when the keys arrive in map order; in
                    // another order the entry still lands in its right place.
                    progress.traced.emplace_hint(progress.traced.end(), std::string(item), static_cast<int>(v));
                }
            }
        }
        // Read here and not in roundFields because it belongs to the lesson as a whole; the other
        // kinds of round have no such key.
        if (const auto f = value.find("levelFixed"); f != value.end()) {
            if (f->is_boolean())
                progress.levelFixed = f->get<bool>();
            else
                note(at + "/" + name + "/levelFixed is not true or false");
        }
        if (const auto k = value.find("kinds"); k != value.end()) {
            if (!k->is_object()) {
                note(at + "/" + name + "/kinds is not an object");
            } else {
                for (const auto& [kind, record] : k->items()) {
                    const std::string where = at + "/" + name + "/kinds/" + std::string(kind);
                    // Tested before the kinds[...] below, which creates the entry: a refused kind
                    // must not leave an empty record behind.
                    if (kind.empty() || !record.is_object()) {
                        note(where + ": a kind of round without a name or a record");
                        continue;
                    }
                    roundFields(record, where, progress.kinds[std::string(kind)]);
                }
            }
        }
        if (const auto a = value.find("asked"); a != value.end()) {
            if (!a->is_array()) {
                note(at + "/" + name + "/asked is not a list");
            } else {
                // A bad entry is noted and left out, and the rest of the list is still taken.
                for (const auto& item : *a)
                    if (item.is_string() && !item.get<std::string>().empty())
                        progress.asked.insert(item.get<std::string>());
                    else
                        note(at + "/" + name + "/asked: an item without a name");
            }
        }
        played.emplace_hint(played.end(), name, std::move(progress));
    }

    // What Find it's fields of a lesson and each other kind of round have in common.
    template <class Record>
    void roundFields(const json& value, const std::string& where, Record& out) {
        // 3.9 rounds are read as 3 and 5e12 as 1e9, both without a note; a negative number is
        // noted and leaves the default.
        if (const auto r = value.find("rounds"); r != value.end()) {
            const json* n = number(*r, where + "/rounds", "a count");
            if (n && n->get<double>() >= 0.0)
                out.rounds = static_cast<int>(std::min(std::floor(n->get<double>()), kMaxRounds));
            else if (n)
                note(where + "/rounds is not a count");
        }
        if (const auto b = value.find("boxes"); b != value.end()) {
            if (!b->is_object()) {
                note(where + "/boxes is not an object");
            } else {
                for (const auto& [item, box] : b->items()) {
                    if (item.empty()) {
                        note(where + "/boxes: an item without a name");
                        continue;
                    }
                    const json* n = number(box, where + "/boxes/" + std::string(item), "a box");
                    if (!n) continue;
                    // A box outside the range is moved into it without a note: -2 becomes 0, and a
                    // number above kMaxBox becomes kMaxBox.
                    const double v = std::clamp(std::floor(n->get<double>()), 0.0, double(Settings::kMaxBox));
                    out.boxes.emplace_hint(out.boxes.end(), std::string(item), static_cast<int>(v));
                }
            }
        }
        if (const auto l = value.find("level"); l != value.end()) {
            // Anything but 1, 2 or 3 starts the lesson again at the first level.
            const json* n = number(*l, where + "/level", "a level");
            // The 0 only stands in for a missing number and is never stored. A level written 2.0
            // passes the whole-number test, 2.5 does not.
            const double v = n ? n->get<double>() : 0.0;
            if (n && v == std::floor(v) && v >= LessonProgress::kMinLevel && v <= LessonProgress::kMaxLevel)
                out.level = static_cast<int>(v);
            else if (n)
                note(where + "/level is not 1, 2 or 3");
        }
        if (const auto g = value.find("goodRounds"); g != value.end()) {
            const json* n = number(*g, where + "/goodRounds", "a count");
            // Compared exactly and not rounded, so 0.5 is refused.
            if (n && (n->get<double>() == 0.0 || n->get<double>() == 1.0))
                out.goodRounds = static_cast<int>(n->get<double>());
            else if (n)
                note(where + "/goodRounds is not 0 or 1");
        }
    }

    // Messages give the place held in `at`, not the key, so `at` must be set before this is called
    // for a child.
    void lessons(const json& root, const char* key, std::map<std::string, LessonProgress>& played) {
        const auto it = root.find(key);
        if (it == root.end()) return;
        if (it->is_object()) {
            for (const auto& [name, value] : it->items()) lesson(std::string(name), value, played);
        } else {
            note(at + " is not an object");
        }
    }

    // Adds a child even when the value is unusable. Dropping it would shift the later children
    // down, and `current` would then point at the wrong one.
    void child(const json& value, std::size_t index, Settings& s) {
        const std::string where = "children/" + std::to_string(index);
        ChildRecord c;
        // Empty marks the picture as not read, which is what giveFreeAnimals looks for once the
        // whole list is in.
        c.animal.clear();
        if (!value.is_object()) {
            note(where + " is not an object");
        } else {
            if (const auto n = value.find("name"); n != value.end()) {
                // The limit counts bytes, not letters. A longer name is refused here, not cut.
                if (n->is_string() && n->get<std::string>().size() <= ChildRecord::kMaxNameBytes)
                    c.name = n->get<std::string>();
                else
                    note(where + "/name is not a short text");
            }
            if (const auto a = value.find("animal"); a != value.end()) {
                if (a->is_string() && isAnimal(a->get<std::string>()))
                    c.animal = a->get<std::string>();
                else
                    note(where + "/animal is not one of the pictures");
            }
            // Must come before lessons(), whose notes would otherwise name the previous child's
            // place.
            at = where + "/played";
            lessons(value, "played", c.played);
            day(value, where, c);
        }
        s.children.push_back(std::move(c));
    }

    // The day's play time: a date as the platform writes it, and seconds within one day.
    void day(const json& value, const std::string& where, ChildRecord& c) {
        const auto d = value.find("day");
        const auto t = value.find("seconds");
        // Neither key is the normal case of a child with no time on record. Otherwise the two are
        // taken together or not at all, because seconds mean nothing without their day.
        if (d == value.end() && t == value.end()) return;
        if (d == value.end() || !d->is_string() || !isDate(d->get<std::string>())) {
            note(where + "/day is not a date");
            return;
        }
        const json* n = t == value.end() ? nullptr : number(*t, where + "/seconds", "a time");
        if (!n || n->get<double>() < 0.0) {
            if (n) note(where + "/seconds is not a time");
            // A date without seconds ends here with no note, and c keeps both of its defaults.
            return;
        }
        c.day = d->get<std::string>();
        c.seconds = std::min(n->get<double>(), ChildRecord::kMaxSeconds);
    }

    static bool isDate(std::string_view d) {
        // The length is tested first, which keeps the fixed positions used below inside the text.
        if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
        for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
            if (d[i] < '0' || d[i] > '9') return false;
        // "2025-07-04" gives month 7 and day 4. Each is tested against its own range; the day is
        // not matched to the length of the month.
        const int month = (d[5] - '0') * 10 + (d[6] - '0');
        const int dayOfMonth = (d[8] - '0') * 10 + (d[9] - '0');
        return month >= 1 && month <= 12 && dayOfMonth >= 1 && dayOfMonth <= 31;
    }

private:
    std::string& problem_;
};

// The version a record says it has, when it is a whole number (written 1 or 1.0).
std::optional<double> wholeVersion(const json& root) {
    // Returned as a double so that a huge version can still be compared as newer, with no cast to
    // int that could overflow. 1.5, text or a missing key give no version.
    const auto version = root.find("version");
    if (version == root.end() || !version->is_number()) return std::nullopt;
    const double v = version->get<double>();
    if (!std::isfinite(v) || v != std::floor(v)) return std::nullopt;
    return v;
}

// A JSON string: quotes, escapes, and any byte that is not part of valid UTF-8 replaced by U+FFFD
// (names come from scene files, which are valid UTF-8; a stray byte is never a fault here).
void appendString(std::string& out, std::string_view s) {
    out += '"';
    // Bytes are read as unsigned: where char is signed, those from 0x80 up would be negative and
    // pass for ASCII.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p != end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20) {
                static constexpr char kHex[] = "0123456789abcdef";
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
            ++p;
            continue;
        }
        // The length of a well-formed sequence starting here, or 0 (RFC 3629: no overlong form, no
        // surrogate, nothing past U+10FFFF).
        std::size_t n = 0;
        const std::size_t left = static_cast<std::size_t>(end - p);
        // Tests one following byte. The length comes first, so a sequence cut off by the end of
        // the text is refused without reading past it. The bounds are narrowed after some lead
        // bytes: after 0xE0 the next byte must be at least 0xA0.
        auto cont = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
            return i < left && p[i] >= lo && p[i] <= hi;
        };
        // The rows of the table of well-formed UTF-8 sequences: some rows give the same length.
        // NOLINTBEGIN(bugprone-branch-clone)
        if (c >= 0xC2 && c <= 0xDF && cont(1))
            n = 2;
        else if (c == 0xE0 && cont(1, 0xA0) && cont(2))
            n = 3;
        else if (((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) && cont(1) && cont(2))
            n = 3;
        else if (c == 0xED && cont(1, 0x80, 0x9F) && cont(2))
            n = 3;
        else if (c == 0xF0 && cont(1, 0x90) && cont(2) && cont(3))
            n = 4;
        else if (c >= 0xF1 && c <= 0xF3 && cont(1) && cont(2) && cont(3))
            n = 4;
        else if (c == 0xF4 && cont(1, 0x80, 0x8F) && cont(2) && cont(3))
            n = 4;
        // NOLINTEND(bugprone-branch-clone)
        if (n == 0) {
            // These three bytes are U+FFFD. Only one input byte is skipped, so good text after a
            // stray byte survives: 0xC3 followed by 'A' gives U+FFFD and then A.
            out += "\xEF\xBF\xBD";
            ++p;
        } else {
            out.append(reinterpret_cast<const char*>(p), n);
            p += n;
        }
    }
    out += '"';
}

// The shortest text that reads back as the same double (0.35, 1). (Not std::to_chars: every
// platform's library does not have it for doubles.)
void appendNumber(std::string& out, double v) {
    char buf[32];
    // Tries more digits until the text reads back equal: 0.35 fails with one digit and stops at
    // two. Seventeen are enough for any finite double. Large values may come out with an exponent,
    // 1020 as 1.02e+03, which JSON allows. Callers must pass finite values, since inf and nan are
    // not JSON.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    out += buf;
}

void appendNumber(std::string& out, int v) {
    char buf[16];
    // A 32-bit int needs at most 11 characters with its sign, so the buffer holds it; if the
    // conversion did fail, nothing would be appended.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, ec == std::errc() ? end : buf);
}

// A child whose picture could not be read gets the first one no other child has.
void giveFreeAnimals(std::vector<ChildRecord>& children) {
    // Needs the complete list: run earlier, it could hand out a picture that a later child already
    // has. Each choice is stored at once, so the next child without a picture sees it as taken.
    for (ChildRecord& c : children) {
        if (!c.animal.empty()) continue;
        for (std::string_view a : kAnimals) {
            const bool taken =
                std::any_of(children.begin(), children.end(), [&](const ChildRecord& o) { return o.animal == a; });
            if (!taken) {
                c.animal = a;
                break;
            }
        }
    }
}

// NaN and infinity become full volume. The test for finite comes first because clamp would let NaN
// through.
double writableVolume(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 1.0; }

// A round's fields of a lesson's record (Find it's, or another kind's), its object left open.
template <class Record>
void appendRound(std::string& out, const Record& record, bool levelFixed) {
    // The caller writes the closing brace, which lets appendLessons add its own keys to the same
    // object first.
    out += "{\"rounds\":";
    // The reader refuses a negative count, so 0 is written in its place.
    appendNumber(out, std::max(record.rounds, 0));
    out += ",\"boxes\":{";
    bool firstItem = true;
    for (const auto& [item, box] : record.boxes) {
        if (!firstItem) out += ',';
        firstItem = false;
        appendString(out, item);
        out += ':';
        appendNumber(out, std::clamp(box, 0, Settings::kMaxBox));
    }
    out += '}';
    const int level = std::clamp(record.level, LessonProgress::kMinLevel, LessonProgress::kMaxLevel);
    // Level 1 gives no key at all; level 3 gives ,"level":3.
    if (level != LessonProgress::kMinLevel) {
        out += ",\"level\":";
        appendNumber(out, level);
    }
    if (levelFixed) out += ",\"levelFixed\":true";
    if (record.goodRounds == 1) out += ",\"goodRounds\":1";
}

// The lessons of one child: {scene: {rounds, boxes, ...}}.
void appendLessons(std::string& out, const std::map<std::string, LessonProgress>& played) {
    out += '{';
    // The maps are in key order and keys are unique: each entry is appended once, with no lookup.
    bool firstLesson = true;
    for (const auto& [name, progress] : played) {
        if (!firstLesson) out += ',';
        firstLesson = false;
        appendString(out, name);
        out += ':';
        appendRound(out, progress, progress.levelFixed);
        // Empty lists are left out, so a lesson that uses none of these keys stays short.
        if (!progress.asked.empty()) {
            out += ",\"asked\":[";
            bool firstAsked = true;
            for (const std::string& item : progress.asked) {
                if (!firstAsked) out += ',';
                firstAsked = false;
                appendString(out, item);
            }
            out += ']';
        }
        if (!progress.kinds.empty()) {
            out += ",\"kinds\":{";
            bool firstKind = true;
            for (const auto& [kind, record] : progress.kinds) {
                if (!firstKind) out += ',';
                firstKind = false;
                appendString(out, kind);
                out += ':';
                // False because levelFixed is the lesson's alone; the reader does not look for it
                // in a kind.
                appendRound(out, record, false);
                out += '}';
            }
            out += '}';
        }
        // Written only when something was traced, so a record from before reads and writes the same.
        bool anyTraced = false;
        for (const auto& [item, times] : progress.traced) {
            if (times < 1) continue;
            // The key and its brace go out with the first item that counts: A at 0 and B at 2 give
            // ,"traced":{"B":2}. With no such item the key does not appear.
            out += anyTraced ? "," : ",\"traced\":{";
            anyTraced = true;
            appendString(out, item);
            out += ':';
            appendNumber(out, times);
        }
        if (anyTraced) out += '}';
        out += '}';
    }
    out += '}';
}

}  // namespace

// An exact comparison. Reader, writer and setAnimal all rely on it, so a name taken out of
// kAnimals stops being accepted in old records too.
bool isAnimal(std::string_view name) {
    return std::find(std::begin(kAnimals), std::end(kAnimals), name) != std::end(kAnimals);
}

// A current past the end falls back to the first child. With no children at all, at() throws
// std::out_of_range, so the list must never be left empty.
ChildRecord& Settings::child() { return children.at(current < children.size() ? current : 0); }
const ChildRecord& Settings::child() const { return children.at(current < children.size() ? current : 0); }

SettingsRecord readSettingsRecord(std::string_view text) {
    SettingsRecord record;
    Reader reader(record.problem);
    // Returns before the kind is set to Unusable, so having no record stays distinct from having a
    // damaged one.
    if (text.empty()) {
        reader.note("no record");
        return record;
    }
    record.kind = RecordKind::Unusable;
    // Checked before parsing, so an oversized text costs no parse.
    if (text.size() > Settings::kMaxRecordBytes) {
        reader.note("the record is too large");
        return record;
    }
    // Read strictly, as the content's files are: the app writes the record, so a key given twice or
    // a comment means it was not the app. A number past a double's range is only out of range, as
    // a volume of 7 is: its field alone is dropped.
    JsonDocument document;
    const json& root = document.root();
    if (const auto fault = parseStrictJson(text, document, JsonNumbers::InfinityPastRange)) {
        reader.note("the record is not JSON (" + fault->place + ": " + fault->message + ")");
        return record;
    }
    if (!root.is_object()) {
        reader.note("the record is not a JSON object");
        return record;
    }
    const std::optional<double> version = wholeVersion(root);
    // Below this point the record is used. A version of 0 or 1.5 stops here, and the settings stay
    // at their defaults.
    if (!version || *version < 1) {
        reader.note("the record is not of a version this app knows");
        return record;
    }
    // A newer record is still read for the fields known here; the kind lets the caller treat it
    // differently from one of its own version.
    if (*version > Settings::kVersion) {
        reader.note("the record is of a newer version of the app");
        record.kind = RecordKind::Newer;
    } else {
        record.kind = RecordKind::Usable;
    }

    Settings& s = record.settings;
    reader.flag(root, "music", s.music);
    reader.volume(root, "musicVolume", s.musicVolume);
    reader.volume(root, "voiceVolume", s.voiceVolume);
    reader.flag(root, "stayInApp", s.stayInApp);
    // Returns before the later keys, so breakMinutes, children or current in a version 1 record
    // are ignored without a note.
    if (*version == 1) {
        // One child then: their lessons are the first child's now.
        reader.lessons(root, "played", s.children.front().played);
        return record;
    }
    if (const auto b = root.find("breakMinutes"); b != root.end()) {
        const json* n = reader.number(*b, "breakMinutes", "a number of minutes");
        // The -1 matches none of the choices, so a value that number() refused leaves the default.
        // The comparison is exact: 20.0 is taken, 20.5 is noted.
        const double v = n ? n->get<double>() : -1.0;
        if (std::find(std::begin(Settings::kBreakChoices), std::end(Settings::kBreakChoices), v) !=
            std::end(Settings::kBreakChoices))
            s.breakMinutes = static_cast<int>(v);
        else if (n)
            reader.note("breakMinutes is not one of 0, 10, 20, 30, 45, 60");
    }
    reader.flag(root, "reducedMotion", s.reducedMotion);
    if (const auto c = root.find("children"); c != root.end()) {
        if (c->is_array() && c->size() > 0) {
            // The default child goes only once the list is known to have an entry, which keeps at
            // least one child in every case.
            s.children.clear();
            for (std::size_t i = 0; i < c->size() && i < Settings::kMaxChildren; ++i) reader.child((*c)[i], i, s);
            if (c->size() > Settings::kMaxChildren) reader.note("children: more than four");
            giveFreeAnimals(s.children);
        } else {
            reader.note("children is not a list of one to four");
        }
    }
    // Read after the children because its range is their final number. With five listed only four
    // are kept, so a current of 4 is refused and the default stays.
    if (const auto n = root.find("current"); n != root.end()) {
        const json* v = reader.number(*n, "current", "a child's number");
        const double i = v ? v->get<double>() : -1.0;
        if (v && i == std::floor(i) && i >= 0 && i < static_cast<double>(s.children.size()))
            s.current = static_cast<std::size_t>(i);
        else if (v)
            reader.note("current is not one of the children");
    }
    return record;
}

// Drops the record's kind. A caller that must tell a newer record from an unusable one needs
// readSettingsRecord; `problem` may be null.
Settings parseSettings(std::string_view text, std::string* problem) {
    SettingsRecord record = readSettingsRecord(text);
    if (problem) *problem = std::move(record.problem);
    return std::move(record.settings);
}

// Writes the current version whatever was read. Keys that the reader did not know are not in
// Settings, so writing back a newer record loses them.
std::string writeSettings(const Settings& s) {
    std::string out;
    out += "{\"version\":";
    appendNumber(out, Settings::kVersion);
    out += s.music ? ",\"music\":true" : ",\"music\":false";
    out += ",\"musicVolume\":";
    appendNumber(out, writableVolume(s.musicVolume));
    out += ",\"voiceVolume\":";
    appendNumber(out, writableVolume(s.voiceVolume));
    out += s.stayInApp ? ",\"stayInApp\":true" : ",\"stayInApp\":false";
    out += ",\"breakMinutes\":";
    // A time that is not among the choices is written as 0, which means no daily time.
    const bool knownBreak = std::find(std::begin(Settings::kBreakChoices), std::end(Settings::kBreakChoices),
                                      s.breakMinutes) != std::end(Settings::kBreakChoices);
    appendNumber(out, knownBreak ? s.breakMinutes : 0);
    out += s.reducedMotion ? ",\"reducedMotion\":true" : ",\"reducedMotion\":false";
    out += ",\"current\":";
    // The same fallback as Settings::child(), so the record names the child that was in fact
    // playing.
    appendNumber(out, static_cast<int>(s.current < s.children.size() ? s.current : 0));
    out += ",\"children\":[";
    // At least one child is written even from an empty list, as the reader refuses an empty array;
    // kNone then supplies the default values.
    const std::size_t count = std::clamp<std::size_t>(s.children.size(), 1, Settings::kMaxChildren);
    for (std::size_t i = 0; i < count; ++i) {
        static const ChildRecord kNone;
        const ChildRecord& c = i < s.children.size() ? s.children[i] : kNone;
        if (i > 0) out += ',';
        out += "{\"name\":";
        appendString(out, c.name.substr(0, ChildRecord::kMaxNameBytes));
        out += ",\"animal\":";
        appendString(out, isAnimal(c.animal) ? c.animal : std::string(kAnimals[0]));
        // Day and seconds are written as a pair, the only form the reader accepts. Seconds that
        // are not finite become 0 before the clamp.
        if (!c.day.empty()) {
            out += ",\"day\":";
            appendString(out, c.day);
            out += ",\"seconds\":";
            appendNumber(out, std::clamp(std::isfinite(c.seconds) ? c.seconds : 0.0, 0.0, ChildRecord::kMaxSeconds));
        }
        out += ",\"played\":";
        appendLessons(out, c.played);
        out += '}';
    }
    out += "]}\n";
    return out;
}

}  // namespace ll
