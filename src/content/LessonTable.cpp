/*
 * Turns the text of lessons.json into a LessonTable, and maps lesson and round kinds to their
 * names in the file. readLessonTable fetches the text and hands it to parseLessonTable, which
 * parses the JSON and gives its root to a TableReader. The reader goes on after a faulty row, so
 * that one run reports the faults of all rows, but a single error withholds the whole table.
 */
#include "content/LessonTable.h"

#include <system_error>

#include "content/ContentFile.h"
#include "json/StrictJson.h"

namespace ll {

namespace {

// Searched in both directions, by kind and by name. A new LessonKind needs a row here, or
// lessonKindName gives an empty text for it; the fault message in row() lists the names by hand
// and has to follow.
constexpr std::pair<LessonKind, std::string_view> kKinds[] = {
    {LessonKind::Alphabet, "alphabet"}, {LessonKind::Numbers, "numbers"}, {LessonKind::MiddleZoom, "middle-zoom"}};
// Read by roundKindName and by TableReader::rounds, whose fault message also spells the names out.
constexpr std::pair<RoundKind, std::string_view> kRounds[] = {
    {RoundKind::Find, "find"}, {RoundKind::Match, "match"}, {RoundKind::Count, "count"}};

// A lesson id names files and the record's entries: lower-case letters, digits and dashes.
bool isId(std::string_view id) {
    // A dash may stand anywhere but first: "middle-zoom" passes, "-zoom" does not.
    if (id.empty() || id.size() > 32 || id.front() == '-') return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

// Serves one table: ids_ and scenes_ grow with the rows and are not cleared, so a second read() on
// the same reader would report the first table's lessons as duplicates.
class TableReader {
public:
    explicit TableReader(Diagnostics& faults) : faults_(faults) {}

    std::optional<LessonTable> read(const JsonValue& root) {
        const JsonValue* lessons = root.is_object() ? root.find("lessons") : nullptr;
        // A root that is not an object leaves lessons null; the first test then ends the condition
        // before the pointer is used.
        if (!root.is_object() || lessons == root.end() || !lessons->is_array()) {
            faults_.error("/", "the lessons table is an object {\"lessons\": [...]} with a lesson a row");
            return std::nullopt;
        }
        for (const auto& member : root.items())
            if (member.key != "lessons")
                faults_.error("/" + std::string(member.key), "is not a field of the lessons table");
        LessonTable table;
        for (std::size_t i = 0; i < lessons->size(); ++i) {
            if (auto lesson = row((*lessons)[i], "/lessons/" + std::to_string(i)))
                table.lessons.push_back(std::move(*lesson));
        }
        // Said only when nothing else is wrong: if the rows were all refused, their own faults
        // already explain the empty table.
        if (table.lessons.empty() && !faults_.hasErrors()) faults_.error("/lessons", "names no lesson");
        if (faults_.hasErrors()) return std::nullopt;
        return table;
    }

private:
    std::optional<LessonEntry> row(const JsonValue& v, const std::string& place) {
        if (!v.is_object()) {
            faults_.error(place, "a lesson is an object {id, scene, name, kind, items, rounds}");
            return std::nullopt;
        }
        // The count on entry lets the end of the function tell this row's faults from those of
        // earlier rows.
        const std::size_t before = faults_.errorCount();
        for (const auto& member : v.items())
            if (member.key != "id" && member.key != "scene" && member.key != "name" && member.key != "kind" &&
                member.key != "items" && member.key != "rounds")
                faults_.error(place + "/" + std::string(member.key), "is not a field of a lesson");
        LessonEntry e;
        e.id = text(v, place, "id");
        e.scene = text(v, place, "scene");
        e.name = text(v, place, "name");
        e.items = text(v, place, "items");
        const std::string kind = text(v, place, "kind");
        // An empty kind was reported by text() already, so only a non-empty unknown name gets a
        // fault here. The id check below follows the same rule.
        if (auto k = lessonKindNamed(kind)) {
            e.kind = *k;
        } else if (!kind.empty()) {
            faults_.error(place + "/kind", "must be one of alphabet, numbers, middle-zoom");
        }
        if (!e.id.empty() && !isId(e.id))
            faults_.error(place + "/id", "must be lower-case letters, digits and dashes (at most 32)");
        rounds(v, place, e);
        // The fault lands on the later of two rows. Empty ids are passed over, since two rows that
        // both lack an id are not duplicates of each other.
        for (const std::string& seen : ids_)
            if (seen == e.id && !e.id.empty()) faults_.error(place + "/id", "\"" + e.id + "\" names two lessons");
        for (const std::string& seen : scenes_)
            if (seen == e.scene && !e.scene.empty())
                faults_.error(place + "/scene", "'" + e.scene + "' is two lessons");
        // Remembered even when the row has faults, so that a later row with the same id or scene
        // is still reported.
        ids_.push_back(e.id);
        scenes_.push_back(e.scene);
        if (faults_.errorCount() != before) return std::nullopt;
        return e;
    }

    // Gives the field's text, or reports the fault and gives an empty string. An empty result
    // therefore tells the caller that the fault is already recorded.
    std::string text(const JsonValue& v, const std::string& place, const char* key) {
        auto it = v.find(key);
        if (it == v.end() || !it->is_string() || it->text().empty()) {
            faults_.error(place + "/" + key, "must be a text that is not empty");
            return {};
        }
        return std::string(it->text());
    }

    // Appends the rounds in the file's order, so ["count", "find"] gives Count, then Find. Without
    // the field the list stays empty, which is no fault.
    void rounds(const JsonValue& v, const std::string& place, LessonEntry& e) {
        auto it = v.find("rounds");
        if (it == v.end()) return;  // no game
        if (!it->is_array()) {
            faults_.error(place + "/rounds", "must be a list of the game's rounds (\"find\")");
            return;
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            const JsonValue& r = (*it)[i];
            bool known = false;
            // is_string() comes first because an entry may be any JSON value; one that is no
            // string matches no name and is reported by its index, as in /lessons/2/rounds/1.
            for (auto [kind, name] : kRounds)
                if (r.is_string() && r.text() == name) {
                    known = true;
                    e.rounds.push_back(kind);
                }
            if (!known)
                faults_.error(place + "/rounds/" + std::to_string(i),
                              "is not a round of the game (\"find\", \"match\" or \"count\")");
        }
    }

    Diagnostics& faults_;
    // The ids and scenes of the rows read so far, including rows that were refused.
    std::vector<std::string> ids_;
    std::vector<std::string> scenes_;
};

}  // namespace

std::string_view lessonKindName(LessonKind kind) {
    for (auto [k, name] : kKinds)
        if (k == kind) return name;
    return {};
}

// The match is exact, so "Numbers" with a capital gives nullopt.
std::optional<LessonKind> lessonKindNamed(std::string_view name) {
    for (auto [k, n] : kKinds)
        if (n == name) return k;
    return std::nullopt;
}

std::string_view roundKindName(RoundKind kind) {
    for (auto [k, name] : kRounds)
        if (k == kind) return name;
    return {};
}

// The pointer leads into lessons: it is valid only while the table lives and its vector is not
// changed. The same holds for byId.
const LessonEntry* LessonTable::byScene(std::string_view scene) const {
    for (const LessonEntry& e : lessons)
        if (e.scene == scene) return &e;
    return nullptr;
}

const LessonEntry* LessonTable::byId(std::string_view id) const {
    for (const LessonEntry& e : lessons)
        if (e.id == id) return &e;
    return nullptr;
}

std::optional<LessonTable> parseLessonTable(std::string_view text, Diagnostics& faults) {
    JsonDocument document;
    if (auto fault = parseStrictJson(text, document)) {
        faults.error(fault->place, fault->message);
        return std::nullopt;
    }
    // The entries hold their own strings, so the table can outlive the document, which ends with
    // this function.
    return TableReader(faults).read(document.root());
}

std::optional<LessonTable> readLessonTable(const std::filesystem::path& contentDir, Diagnostics& faults) {
    const std::filesystem::path file = contentDir / kLessonTableFile;
    std::error_code ec;
    // symlink_status does not follow a link, so a link that leads nowhere counts as a file and
    // goes on to the read, instead of passing for a folder without a table. Other errors of the
    // status call go the same way.
    const auto status = std::filesystem::symlink_status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
    // Set only once the file is known to be there, so a folder without a table leaves the
    // diagnostics untouched.
    faults.setFile(std::string(kLessonTableFile));
    std::string why;
    std::optional<std::string> text = readContentFile(contentDir, file, kMaxIndexFileBytes, why);
    if (!text) {
        faults.error("(file)", why);
        return std::nullopt;
    }
    return parseLessonTable(*text, faults);
}

}  // namespace ll
