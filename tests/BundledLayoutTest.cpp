// Where the bundled lessons put their controls, and what a small child's double tap does to them:
// every control is big enough for a finger and has a place of its own (no control shows where
// another one or a resting item stands), and two quick taps on any control never undo the first.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "game/FindIt.h"
#include "host/AudioSource.h"
#include "host/Button.h"
#include "lesson/ColorsModels.h"
#include "lesson/EnglishAlphaModels.h"
#include "lesson/NumberModels.h"
#include "lesson/ShapesModels.h"
#include "render/DrawList.h"
#include "render/HitTest.h"
#include "render/PictureBounds.h"
#include "support/BundledWorld.h"

namespace ll {
namespace {

constexpr float kFinger = 96.0f;  // 48 dp on a phone 360 dp high
const std::string kModels = "Lesson/Level/Canvas/Models";
const std::string kCanvas = "Lesson/Level/Canvas";

std::string describe(const StageBox& b) {
    std::ostringstream s;
    s << b.left << ' ' << b.top << ' ' << b.right << ' ' << b.bottom;
    return s.str();
}

// One line of `littlelessons objects --bounds`.
struct Listed {
    std::string path;
    std::vector<std::string> types;
    std::optional<StageBox> box;
    bool has(const std::string& type) const { return std::find(types.begin(), types.end(), type) != types.end(); }
};

std::vector<Listed> listWithBounds(const std::string& scene) {
    std::ostringstream out, err;
    const int code = runCli({"objects", "--content", LL_CONTENT, "--scene", scene, "--bounds"}, out, err);
    EXPECT_EQ(code, 0) << err.str();
    std::vector<Listed> rows;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) {
        const auto tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        EXPECT_NE(tab2, std::string::npos) << "three columns: " << line;
        if (tab2 == std::string::npos) continue;
        Listed row{line.substr(0, tab1), {}, std::nullopt};
        std::istringstream types(line.substr(tab1 + 1, tab2 - tab1 - 1));
        for (std::string t; types >> t;) row.types.push_back(t);
        std::istringstream numbers(line.substr(tab2 + 1));
        StageBox b;
        if (numbers >> b.left >> b.top >> b.right >> b.bottom) row.box = b;
        rows.push_back(std::move(row));
    }
    return rows;
}

class ControlsAtRest : public ::testing::TestWithParam<const char*> {};

// At rest after start-up, as the listing shows it: every control that shows (a button with an
// image) is at least a finger wide, none overlaps another or an item.
TEST_P(ControlsAtRest, NeitherOverlapNorShrinkBelowAFingersWidth) {
    const std::vector<Listed> rows = listWithBounds(GetParam());
    ASSERT_FALSE(rows.empty());
    std::vector<const Listed*> controls, items;
    for (const Listed& row : rows) {
        if (!row.box) continue;
        if (row.has("Button") && row.has("Image")) controls.push_back(&row);
        if (row.has("ModelItem")) items.push_back(&row);
    }
    EXPECT_GE(controls.size(), 2u) << "the lesson's Back and Play, or the menu's four lesson buttons";
    for (const Listed* c : controls) {
        EXPECT_GE(c->box->width(), kFinger) << c->path << ": " << describe(*c->box);
        EXPECT_GE(c->box->height(), kFinger) << c->path << ": " << describe(*c->box);
        for (const Listed* other : controls)
            if (other < c) {
                EXPECT_FALSE(c->box->overlaps(*other->box)) << c->path << " and " << other->path;
            }
        for (const Listed* item : items) EXPECT_FALSE(c->box->overlaps(*item->box)) << c->path << " and " << item->path;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScene, ControlsAtRest,
                         ::testing::Values("Main Menu", "ABC Level", "123 level", "Shapes level", "Colors level"),
                         [](const auto& info) {
                             std::string s = info.param;
                             std::replace(s.begin(), s.end(), ' ', '_');
                             return s;
                         });

template <class C>
struct Lesson;
template <>
struct Lesson<EnglishAlphaModels> {
    static constexpr const char* kScene = "ABC Level";
};
template <>
struct Lesson<NumberModels> {
    static constexpr const char* kScene = "123 level";
};
template <>
struct Lesson<ShapesModels> {
    static constexpr const char* kScene = "Shapes level";
};
template <>
struct Lesson<ColorsModels> {
    static constexpr const char* kScene = "Colors level";
};

template <class C>
class LessonControls : public ::testing::Test {
protected:
    void SetUp() override {
        installHitTest(b.world);
        b.start(Lesson<C>::kScene);
        ASSERT_TRUE(b.errors.empty()) << b.errors.front();
    }
    C& controller() { return b.component<C>(kModels); }
    Button& button(const std::string& name) { return *b.object(kCanvas + "/" + name).template get<Button>(); }

    // The box of what an object draws now.
    std::optional<StageBox> box(const std::string& path) {
        DrawList list;
        buildDrawList(b.world, list);
        return pictureBounds(list, b.object(path));
    }
    // The box of what an object and everything under it draw now.
    std::optional<StageBox> treeBox(const std::string& path) {
        DrawList list;
        buildDrawList(b.world, list);
        std::optional<StageBox> all;
        forEachInTree(b.object(path), [&](Object& o) {
            const std::optional<StageBox> own = pictureBounds(list, o);
            if (!own) return;
            if (!all) all = own;
            all->left = std::min(all->left, own->left);
            all->top = std::min(all->top, own->top);
            all->right = std::max(all->right, own->right);
            all->bottom = std::max(all->bottom, own->bottom);
        });
        return all;
    }
    // A finger at the middle of what the object draws now.
    void tapAtMiddleOf(const std::string& path) {
        const std::optional<StageBox> at = box(path);
        ASSERT_TRUE(at) << path << " draws nothing";
        b.world.queueInput(
            {InputEvent::Kind::TapAt, {}, (at->left + at->right) / 2, (at->top + at->bottom) / 2, "test"});
        b.world.step();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) b.world.step();
    }
    bool waitForZoomOut() {
        return b.runUntil([&] { return button("ZoomOut").acceptsTaps(); }, 30.0);
    }
    std::string firstItem() { return controller().models().front()->object().path(); }

    test::BundledWorld b;
};

using Controllers = ::testing::Types<EnglishAlphaModels, NumberModels, ShapesModels, ColorsModels>;
struct LessonName {
    template <class C>
    static std::string GetName(int) {
        std::string s = Lesson<C>::kScene;
        std::replace(s.begin(), s.end(), ' ', '_');
        return s;
    }
};
TYPED_TEST_SUITE(LessonControls, Controllers, LessonName);

// Each control where it shows: at rest (Back, Play, the game button, Match it's or Count it's), in the sing-along (Stop), in a
// close-up (the zoom-out button), in a round of the game (the speaker). No two share a spot, but the
// speaker, which takes the game button's place during a round; none stands on an item's resting
// place (which a finger may have just tapped), each is a finger wide.
TYPED_TEST(LessonControls, EachControlHasAPlaceOfItsOwnWhereverItShows) {
    std::map<std::string, StageBox> places;
    auto take = [&](const std::string& name) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(this->button(name).acceptsTaps());
        const std::optional<StageBox> at = this->box(kCanvas + "/" + name);
        ASSERT_TRUE(at);
        EXPECT_GE(at->width(), kFinger) << describe(*at);
        EXPECT_GE(at->height(), kFinger) << describe(*at);
        places[name] = *at;
    };
    std::vector<StageBox> items;
    for (const Ref<Letterscript>& item : this->controller().models())
        items.push_back(*this->box(item->object().path()));
    take("Back");
    take("Play");
    take("Play/Find");
    // Match it's or Count it's button, beside them at rest (the numbers count, the others match).
    const std::string other = this->b.world.sceneName() == "123 level" ? "Play/Count" : "Play/Match";
    take(other);
    this->b.tap(kCanvas + "/Play/Find");
    ASSERT_TRUE(this->b.runUntil([&] { return this->button("Speaker").acceptsTaps(); }, 10.0));
    take("Speaker");
    this->b.tap(kCanvas + "/Stop");
    this->b.tap(kCanvas + "/Play");
    this->frames(60);
    take("Stop");
    this->b.tap(kCanvas + "/Stop");
    this->b.tap(this->firstItem());
    ASSERT_TRUE(this->waitForZoomOut());
    take("ZoomOut");
    ASSERT_EQ(places.size(), 7u);
    EXPECT_TRUE(places["Speaker"].overlaps(places["Play/Find"])) << "the speaker stands at the game button's place";
    for (const auto& [name, place] : places) {
        for (const auto& [other, otherPlace] : places)
            if (other < name && !(name == "Speaker" && other == "Play/Find")) {
                EXPECT_FALSE(place.overlaps(otherPlace)) << name << " and " << other;
            }
        for (const StageBox& item : items)
            EXPECT_FALSE(place.overlaps(item)) << name << " over an item at " << describe(item);
    }
}

// Two taps 150 ms apart at the middle of each control, as a toddler taps: the second never undoes
// the first.
TYPED_TEST(LessonControls, ADoubleTapOnAnyControlNeverUndoesItsFirstTap) {
    TypeParam& c = this->controller();
    constexpr int kApart = 9;  // frames: 150 ms
    {
        SCOPED_TRACE("Play");
        const std::optional<StageBox> play = this->box(kCanvas + "/Play");
        ASSERT_TRUE(play);
        const float x = (play->left + play->right) / 2, y = (play->top + play->bottom) / 2;
        this->b.world.queueInput({InputEvent::Kind::TapAt, {}, x, y, "test"});
        this->frames(kApart);
        ASSERT_TRUE(c.runUpdateSongFlag());
        this->b.world.queueInput({InputEvent::Kind::TapAt, {}, x, y, "test"});
        this->frames(60);
        EXPECT_TRUE(c.runUpdateSongFlag()) << "the sing-along runs on";
    }
    {
        SCOPED_TRACE("Stop");
        const std::optional<StageBox> stop = this->box(kCanvas + "/Stop");
        ASSERT_TRUE(stop);
        const float x = (stop->left + stop->right) / 2, y = (stop->top + stop->bottom) / 2;
        this->b.world.queueInput({InputEvent::Kind::TapAt, {}, x, y, "test"});
        this->frames(kApart);
        EXPECT_FALSE(c.runUpdateSongFlag());
        this->b.world.queueInput({InputEvent::Kind::TapAt, {}, x, y, "test"});
        this->frames(60);
        EXPECT_FALSE(c.runUpdateSongFlag()) << "no sing-along starts again";
        EXPECT_TRUE(this->button("Play").acceptsTaps());
    }
    {
        SCOPED_TRACE("an item");
        const std::string item = this->firstItem();
        this->tapAtMiddleOf(item);
        ASSERT_TRUE(c.runUpdateExampleFlag());
        this->frames(kApart - 1);
        this->tapAtMiddleOf(item);
        EXPECT_TRUE(c.runUpdateExampleFlag());
        EXPECT_EQ(&c.CurrentLetter()->object(), &this->b.object(item));
    }
    {
        SCOPED_TRACE("the zoom-out button");
        ASSERT_TRUE(this->waitForZoomOut());
        const std::optional<StageBox> zoomOut = this->box(kCanvas + "/ZoomOut");
        ASSERT_TRUE(zoomOut);
        const float x = (zoomOut->left + zoomOut->right) / 2, y = (zoomOut->top + zoomOut->bottom) / 2;
        this->b.world.queueInput({InputEvent::Kind::TapAt, {}, x, y, "test"});
        this->frames(kApart);
        this->b.world.queueInput({InputEvent::Kind::TapAt, {}, x, y, "test"});
        ASSERT_TRUE(this->b.runUntil([&] { return !c.runUpdateExampleFlag(); }, 5.0)) << "the overview comes back";
        this->frames(60);
        EXPECT_FALSE(c.runUpdateExampleFlag()) << "and stays";
        EXPECT_FALSE(c.runUpdateSongFlag());
        EXPECT_TRUE(this->button("Play").acceptsTaps());
    }
    {
        SCOPED_TRACE("the game button, an item in a round, Stop in a round");
        const FindIt& game = this->b.template component<FindIt>(kCanvas + "/Game");
        const auto doubleTap = [&](const std::string& path) {
            const std::optional<StageBox> at = this->box(path);
            ASSERT_TRUE(at) << path << " draws nothing";
            const float x = (at->left + at->right) / 2, y = (at->top + at->bottom) / 2;
            this->b.world.queueInput({InputEvent::Kind::TapAt, {}, x, y, "test"});
            this->frames(kApart);
            this->b.world.queueInput({InputEvent::Kind::TapAt, {}, x, y, "test"});
            this->frames(1);
        };
        doubleTap(kCanvas + "/Play/Find");
        EXPECT_TRUE(game.inRound());
        EXPECT_EQ(game.asked(), 1) << "one round, its first question, not asked again";
        ASSERT_TRUE(this->b.runUntil([&] { return game.phase() == FindIt::Phase::Waiting; }, 10.0));
        doubleTap(game.askedItem()->path());
        EXPECT_EQ(game.score(), 1) << "found once";
        // The second tap is not kept to answer the next question (never the same item) as a miss.
        ASSERT_TRUE(this->b.runUntil([&] { return game.phase() == FindIt::Phase::Waiting; }, 10.0));
        this->frames(2);
        EXPECT_EQ(game.asked(), 2);
        EXPECT_EQ(game.misses(), 0) << "the second tap made no miss";
        doubleTap(kCanvas + "/Stop");
        EXPECT_FALSE(game.inRound());
        EXPECT_FALSE(c.runUpdateSongFlag()) << "no sing-along starts";
        EXPECT_TRUE(this->button("Play").acceptsTaps());
    }
    {
        SCOPED_TRACE("Home");
        const std::optional<StageBox> home = this->box(kCanvas + "/Back");
        ASSERT_TRUE(home);
        const float x = (home->left + home->right) / 2, y = (home->top + home->bottom) / 2;
        this->b.world.queueInput({InputEvent::Kind::TapAt, {}, x, y, "test"});
        this->frames(kApart);
        this->b.world.queueInput({InputEvent::Kind::TapAt, {}, x, y, "test"});
        this->frames(240);
        EXPECT_EQ(this->b.world.sceneName(), "Main Menu") << "the menu, and no lesson loaded again";
    }
}

// What a round plays on an item (the miss's wiggle, the glow after two misses, the found item's jump)
// moves and grows the item a little, and shows nothing beside it: the example picture of its song
// stays hidden, so no neighbour is covered while the child looks for the asked one.
TYPED_TEST(LessonControls, ARoundsStatesDrawTheItemAloneAtItsPlace) {
    const FindIt& game = this->b.template component<FindIt>(kCanvas + "/Game");
    std::map<std::string, StageBox> resting;
    for (const Ref<Letterscript>& item : this->controller().models())
        resting[item->object().path()] = *this->treeBox(item->object().path());
    const auto expectAlone = [&](const std::string& path, const char* state) {
        const std::optional<StageBox> now = this->treeBox(path);
        ASSERT_TRUE(now) << path << " draws nothing";
        const StageBox& rest = resting.at(path);
        EXPECT_LE(now->width(), rest.width() * 1.35f) << path << " " << state << ": " << describe(*now);
        EXPECT_LE(now->height(), rest.height() * 1.35f) << path << " " << state << ": " << describe(*now);
    };
    const auto waitForQuestion = [&] {
        return this->b.runUntil([&] { return game.phase() == FindIt::Phase::Waiting; }, 10.0);
    };
    this->b.tap(kCanvas + "/Play/Find");
    ASSERT_TRUE(waitForQuestion());
    const std::string asked = game.askedItem()->path();
    std::vector<std::string> others;
    for (const auto& [path, box] : resting)
        if (path != asked) others.push_back(path);
    ASSERT_GE(others.size(), 2u);
    for (int miss = 0; miss < 2; ++miss) {
        this->b.tap(others[miss]);
        this->frames(12);
        expectAlone(others[miss], "wiggling");
        ASSERT_TRUE(waitForQuestion());
    }
    this->frames(20);
    expectAlone(asked, "glowing");
    this->b.tap(asked);
    this->frames(12);
    expectAlone(asked, "jumping");
}

// A child who taps an item hears it within half a second: the zoom-in is short enough.
TYPED_TEST(LessonControls, TheFirstSoundOfEveryCloseUpComesWithinHalfASecondOfTheTap) {
    TypeParam& c = this->controller();
    for (const Ref<Letterscript>& ref : c.models()) {
        const Object& item = ref->object();
        SCOPED_TRACE(item.path());
        std::vector<const AudioSource*> sounds;
        forEachInTree(const_cast<Object&>(item), [&](Object& o) {
            if (const AudioSource* a = o.get<AudioSource>(); a && a != ref->SongAudio.get()) sounds.push_back(a);
        });
        const double tapped = this->b.world.time();
        this->b.tap(item.path());
        const bool heard = this->b.runUntil(
            [&] {
                return std::any_of(sounds.begin(), sounds.end(), [](const AudioSource* a) { return a->isPlaying(); });
            },
            2.0);
        ASSERT_TRUE(heard);
        EXPECT_LE(this->b.world.time() - tapped, 0.5);
        ASSERT_TRUE(this->waitForZoomOut());
        this->b.tap(kCanvas + "/ZoomOut");
        ASSERT_TRUE(this->b.runUntil([&] { return !c.runUpdateExampleFlag(); }, 5.0));
    }
}

}  // namespace
}  // namespace ll
