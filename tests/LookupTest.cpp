// The four lookups by role: self, subtree, subtree-all and ancestor. The subtree and ancestor lookups
// search active objects only, the start object first, children in order.

#include <gtest/gtest.h>

#include "scene/Roles.h"
#include "support/TestWorld.h"

namespace ll {
namespace {

using test::TestWorld;

// Root carries Level and SongAudio; B is inactive, and so is A2, whose ExampleAudio comes before
// C's in depth-first order.
constexpr const char* kTree = R"({"scene": "S", "objects": [
  {"name": "Root", "components": [{"type": "Level"}, {"type": "SongAudio"}], "children": [
    {"name": "A", "components": [{"type": "SongAudio"}], "children": [
      {"name": "A1", "components": [{"type": "SongAudio"}, {"type": "Level"}]},
      {"name": "A2", "active": false, "components": [{"type": "SongAudio"}, {"type": "ExampleAudio"}]}]},
    {"name": "B", "active": false, "components": [{"type": "SongAudio"}], "children": [
      {"name": "B1", "components": [{"type": "SongAudio"}, {"type": "Level"}]}]},
    {"name": "C", "components": [{"type": "ExampleAudio"}], "children": [
      {"name": "C1", "components": [{"type": "SongAudio"}]},
      {"name": "C2", "components": [{"type": "Level"}]}]},
    {"name": "D", "components": [{"type": "SongAudio"}, {"type": "SongAudio"}]}]}]})";

// The values also index the name table in describe, so the order here and there must match.
enum class Kind { Self, Subtree, SubtreeAll, Ancestor };

// Runs one kind of lookup and reduces the result to the paths of the objects that own the
// components found. Single lookups give one path or, on null, none, so all four kinds compare as
// the same sort of list.
template <class Role>
std::vector<std::string> lookup(Kind kind, const Object& from) {
    std::vector<const Role*> found;
    switch (kind) {
        case Kind::Self:
            if (const Role* r = from.get<Role>()) found.push_back(r);
            break;
        case Kind::Subtree:
            if (const Role* r = from.findInSubtree<Role>()) found.push_back(r);
            break;
        case Kind::SubtreeAll:
            // An object with two components of the role is listed twice: Root/D holds two
            // SongAudio, so its path appears twice in a row.
            for (const Role* r : from.findAllInSubtree<Role>()) found.push_back(r);
            break;
        case Kind::Ancestor:
            if (const Role* r = from.findInAncestors<Role>()) found.push_back(r);
            break;
    }
    std::vector<std::string> paths;
    for (const Role* r : found) paths.push_back(r->object().path());
    return paths;
}

// Turns a role name from the case table into the template argument. A name other than the first
// two falls through to ExampleAudio, so a misspelt role would search for that type instead of
// failing.
std::vector<std::string> lookup(Kind kind, const Object& from, std::string_view role) {
    if (role == "Level") return lookup<Level>(kind, from);
    if (role == "SongAudio") return lookup<SongAudio>(kind, from);
    return lookup<ExampleAudio>(kind, from);
}

// One row of the table: the lookup, the path of its start object, the role name, and the owners'
// paths in the order expected. An empty list means that nothing is found.
struct LookupCase {
    Kind kind;
    const char* from;
    const char* role;
    std::vector<std::string> found;
};

// Labels a failing row, for instance "subtree SongAudio from Root/C".
std::string describe(const LookupCase& c) {
    const char* kinds[] = {"self", "subtree", "subtree-all", "ancestor"};
    return std::string(kinds[static_cast<int>(c.kind)]) + " " + c.role + " from " + c.from;
}

TEST(Lookup, FindsByRoleInOrderAmongActiveObjects) {
    using V = std::vector<std::string>;
    const std::vector<LookupCase> cases = {
        // Self: the start object only, active or not.
        {Kind::Self, "Root/A", "SongAudio", V{"Root/A"}},
        {Kind::Self, "Root/C", "SongAudio", V{}},
        {Kind::Self, "Root/B", "SongAudio", V{"Root/B"}},
        // Subtree: the start object first, then depth first in child order.
        {Kind::Subtree, "Root", "SongAudio", V{"Root"}},
        {Kind::Subtree, "Root/A", "Level", V{"Root/A/A1"}},
        {Kind::Subtree, "Root/C", "SongAudio", V{"Root/C/C1"}},
        {Kind::Subtree, "Root", "ExampleAudio", V{"Root/C"}},  // past the inactive A2
        {Kind::Subtree, "Root/A/A1", "ExampleAudio", V{}},
        {Kind::Subtree, "Root/B", "SongAudio", V{}},     // inactive start
        {Kind::Subtree, "Root/B/B1", "SongAudio", V{}},  // inactive ancestor
        {Kind::Subtree, "Root/A/A2", "SongAudio", V{}},
        // Subtree-all: every one in depth-first order, skipping inactive branches.
        {Kind::SubtreeAll, "Root", "SongAudio", V{"Root", "Root/A", "Root/A/A1", "Root/C/C1", "Root/D", "Root/D"}},
        {Kind::SubtreeAll, "Root", "Level", V{"Root", "Root/A/A1", "Root/C/C2"}},
        {Kind::SubtreeAll, "Root/C", "ExampleAudio", V{"Root/C"}},
        {Kind::SubtreeAll, "Root/C", "Level", V{"Root/C/C2"}},
        {Kind::SubtreeAll, "Root/B", "SongAudio", V{}},
        {Kind::SubtreeAll, "Root/B/B1", "Level", V{}},
        // Ancestor: the start object first, then upward.
        {Kind::Ancestor, "Root/C/C2", "Level", V{"Root/C/C2"}},
        {Kind::Ancestor, "Root/C/C1", "Level", V{"Root"}},
        {Kind::Ancestor, "Root/C/C1", "ExampleAudio", V{"Root/C"}},
        {Kind::Ancestor, "Root/A/A1", "SongAudio", V{"Root/A/A1"}},
        {Kind::Ancestor, "Root", "ExampleAudio", V{}},
        {Kind::Ancestor, "Root/B/B1", "Level", V{}},      // inactive ancestor
        {Kind::Ancestor, "Root/A/A2", "SongAudio", V{}},  // inactive start
    };
    TestWorld t;
    t.addScene("S", kTree);
    t.start("S");
    ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    for (const LookupCase& c : cases) EXPECT_EQ(lookup(c.kind, t.object(c.from), c.role), c.found) << describe(c);
}

// Changes the flags in a running scene and repeats the lookups, so a result remembered from before
// a change would fail here.
TEST(Lookup, FollowsActiveFlagsAsTheyChange) {
    TestWorld t;
    t.addScene("S", kTree);
    t.start("S");
    Object& root = t.object("Root");
    // A1 drops out along with A though its own flag stays on. Switching B on likewise brings in
    // B1, whose own flag was never off.
    t.object("Root/A").setActive(false);
    t.object("Root/B").setActive(true);
    EXPECT_EQ(lookup(Kind::SubtreeAll, root, "SongAudio"),
              (std::vector<std::string>{"Root", "Root/B", "Root/B/B1", "Root/C/C1", "Root/D", "Root/D"}));
    // Root has a Level itself, so the search ends at the start object whatever the branches below
    // do.
    EXPECT_EQ(lookup(Kind::Subtree, root, "Level"), (std::vector<std::string>{"Root"}));
    EXPECT_EQ(lookup(Kind::Ancestor, t.object("Root/B/B1"), "SongAudio"), (std::vector<std::string>{"Root/B/B1"}));
    // A1 carries a Level of its own, yet nothing is found: with its parent A off, the start object
    // does not count as active.
    EXPECT_TRUE(lookup(Kind::Ancestor, t.object("Root/A/A1"), "Level").empty());
    // Switching off the top object empties the searches below it, including Root's own SongAudio,
    // while the self lookup that follows still finds the Level because it ignores the flags.
    root.setActive(false);
    EXPECT_TRUE(lookup(Kind::SubtreeAll, root, "SongAudio").empty());
    EXPECT_EQ(lookup(Kind::Self, root, "Level"), (std::vector<std::string>{"Root"}));
}

// A target by its path or by a name that only one object has; a text that is only the end or the
// start of a path names nothing.
TEST(Lookup, FindsAnObjectByItsPathOrItsOwnName) {
    TestWorld t;
    t.addScene("S", kTree);
    t.start("S");
    struct Case {
        const char* target;
        const char* found;  // its path, or "" for none
    };
    // The first five rows are found, by full path or, for A1, by name alone. "A/A1" is the end of
    // a real path, "Root/AA1" lacks a separator, and the others have a slash too many at one end,
    // so a match by suffix, by prefix or with slashes ignored would fail here.
    for (const Case& c : std::initializer_list<Case>{{"Root/A/A1", "Root/A/A1"},
                                                     {"Root", "Root"},
                                                     {"A1", "Root/A/A1"},
                                                     {"Root/C/C2", "Root/C/C2"},
                                                     {"Root/A", "Root/A"},
                                                     {"A/A1", ""},
                                                     {"Root/AA1", ""},
                                                     {"Root/A/", ""},
                                                     {"/Root", ""},
                                                     {"Root/A/A1/", ""},
                                                     {"", ""}}) {
        const Object* o = t.world.findObject(c.target);
        // A null result is turned into an empty string before comparing, so a miss can be checked
        // like a hit and path() is not called on null.
        EXPECT_EQ(o ? o->path() : std::string(), c.found) << c.target;
    }
}

}  // namespace
}  // namespace ll
