// A content folder with a fifth lesson that is only a row of the lessons table and its content
// (tests/fixtures/five-lessons, made by tools/make-scenes from its tables): "Fruit level", of the
// middle-zoom kind, with the generic controller and launcher. check, the soak, the menu, a close-up,
// a sing-along and a round of the game take it as they take the four lessons the app began with.

#include <gtest/gtest.h>

#include <string>

#include "game/FindIt.h"
#include "host/Button.h"
#include "lesson/LessonView.h"
#include "support/BundledWorld.h"
#include "support/CliRun.h"

namespace ll {
namespace {

const std::string kFive = std::string(LL_FIXTURES) + "/five-lessons/content";
const std::string kCanvas = "Lesson/Level/Canvas";

TEST(FiveLessons, CheckAndTheSoakTakeTheFifthLesson) {
    const CliRun check = cli({"check", "--content", kFive});
    EXPECT_EQ(check.code, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("checked 6 scenes, no faults"), std::string::npos) << check.out;
    const CliRun soak = cli({"soak", "--content", kFive, "--seed", "1", "--runs", "3", "--events", "1500"});
    EXPECT_EQ(soak.code, 0) << soak.err;
    EXPECT_NE(soak.out.find("every invariant held"), std::string::npos) << soak.out;
}

TEST(FiveLessons, TheFifthLessonPlaysFromTheMenuLikeTheOthers) {
    test::BundledWorld b(WorldOptions{}, kFive);
    b.start("Main Menu");
    ASSERT_TRUE(b.errors.empty()) << b.errors.front();
    b.tap("Menu/Canvas/Fruit");
    ASSERT_TRUE(b.runUntil([&] { return b.world.sceneName() == "Fruit level"; }, 5.0)) << "the tile loads its lesson";

    LessonView* lesson = LessonView::findBelow(b.object("Lesson"));
    ASSERT_NE(lesson, nullptr);
    EXPECT_EQ(lesson->kind(), LessonKind::MiddleZoom);
    ASSERT_EQ(lesson->items().size(), 4u);

    // A close-up and back.
    Button& zoomOut = b.component<Button>(kCanvas + "/ZoomOut");
    b.tap(kCanvas + "/Models/Grapes");
    ASSERT_TRUE(b.runUntil([&] { return zoomOut.enabled(); }, 10.0)) << "no zoom-out button";
    b.tap(kCanvas + "/ZoomOut");
    ASSERT_TRUE(b.runUntil([&] { return !lesson->runState().closeUp; }, 5.0)) << "no way back";

    // The whole sing-along.
    b.tap(kCanvas + "/Play");
    ASSERT_TRUE(lesson->runState().singAlong);
    ASSERT_TRUE(b.runUntil([&] { return !lesson->runState().singAlong; }, 60.0));
    EXPECT_EQ(lesson->runState().songIterator, 4);

    // A round of the game, every question answered right, kept in the record under the lesson.
    FindIt& game = b.component<FindIt>(kCanvas + "/Game");
    b.tap(kCanvas + "/Play/Find");
    ASSERT_TRUE(game.inRound());
    while (game.inRound()) {
        ASSERT_TRUE(b.runUntil([&] { return game.phase() == FindIt::Phase::Waiting || !game.inRound(); }, 20.0));
        if (!game.inRound()) break;
        b.tap(game.askedItem()->path());
    }
    EXPECT_EQ(game.score(), 4);
    EXPECT_EQ(b.settings.played().at("Fruit level").rounds, 1);

    // Back to the menu.
    b.tap(kCanvas + "/Back");
    b.world.step();
    EXPECT_EQ(b.world.sceneName(), "Main Menu");
}

}  // namespace
}  // namespace ll
