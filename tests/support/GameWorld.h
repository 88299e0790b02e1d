#pragma once

// A lesson world with the game's fixture (tests/fixtures/game: "Shapes level" of six items, each
// with its question, cheer and name) and the menu. 64 frames a second, as the lesson tests: the
// questions last 0.5 s, cheers and names 0.25 s, the fanfare 0.5 s.

#include <functional>
#include <string>
#include <vector>

#include "game/FindIt.h"
#include "support/LessonWorld.h"

namespace ll::test {

inline const std::string kGameFixture = "game/scenes/shapes.json";
inline const std::string kModels = "Level/Canvas/Models";

// The game's fixture with only the first `count` items.
inline std::string gameFixtureWith(std::size_t count) {
    return editedFixture(kGameFixture, [count](JsonDoc& j) {
        JsonNode& items = named(at(j, "/objects/1/children/0/children"), "Models")["children"];
        items.Erase(items.Begin() + count, items.End());
    });
}

class GameWorld : public LessonWorld {
public:
    explicit GameWorld(const std::string& lesson = readFixture(kGameFixture), WorldOptions options = lessonOptions())
        : LessonWorld(options) {
        addScene("Shapes level", lesson);
        start("Shapes level");
    }

    FindIt& game() { return component<FindIt>("Level/Canvas/Game"); }
    FindIt::Phase phase() { return game().phase(); }
    std::string asked() {
        const Object* o = game().askedItem();
        return o ? o->path() : std::string();
    }
    void startRound() { tap("Level/Canvas/Play/Find"); }
    // Runs frames until the round is in `phase` (at most ten seconds); whether it got there.
    bool runUntilPhase(FindIt::Phase phase) {
        for (int i = 0; i < 640 && this->phase() != phase; ++i) world.step();
        return this->phase() == phase;
    }
    // Waits for the question to be open and taps the asked item.
    void answerRight() {
        ASSERT_TRUE(runUntilPhase(FindIt::Phase::Waiting));
        tap(asked());
    }
    // Waits for the question to be open and taps another item than the asked one.
    void answerWrong() {
        ASSERT_TRUE(runUntilPhase(FindIt::Phase::Waiting));
        tap(otherThan(asked()));
    }
    // Another item than `path` that the round offers (any other item out of a round).
    std::string otherThan(const std::string& path) {
        for (const auto& child : object(kModels).children())
            if (child->path() != path && (!game().inRound() || game().offers(*child))) return child->path();
        return {};
    }
    // The items the round offers, or fades, by path.
    std::vector<std::string> offered(bool offers = true) {
        std::vector<std::string> out;
        for (const auto& child : object(kModels).children())
            if (game().offers(*child) == offers) out.push_back(child->path());
        return out;
    }
    int box(const std::string& item) {
        const auto& played = settings.played();
        auto lesson = played.find("Shapes level");
        if (lesson == played.end()) return -1;
        auto b = lesson->second.boxes.find(item);
        return b == lesson->second.boxes.end() ? -1 : b->second;
    }
    std::string stateOf(const std::string& path) { return component<Animator>(path).currentState().name; }
};

}  // namespace ll::test
