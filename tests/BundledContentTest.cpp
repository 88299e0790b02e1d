// The bundled lessons as shipped: every scene of content/ loads clean, each lesson's scene contract
// resolves, every item has its pictures and real sounds, a whole sing-along of each lesson runs to
// its end, and a close-up of every item comes back to the overview. The runs use the real files at
// 60 frames a second with the trace off, and watch the objects instead.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/Button.h"
#include "lesson/ColorsModels.h"
#include "lesson/EnglishAlphaModels.h"
#include "lesson/NumberModels.h"
#include "lesson/ShapesModels.h"
#include "render/DrawList.h"
#include "render/HitTest.h"
#include "render/Visual.h"
#include "scene/Roles.h"
#include "support/BundledWorld.h"

namespace ll {
namespace {

using test::BundledWorld;

// Where the lesson's controller sits; controller() looks its component up here. The object is
// itself a child of kCanvas, beside the buttons that canvasObject() finds by name.
const std::string kModels = "Lesson/Level/Canvas/Models";
const std::string kCanvas = "Lesson/Level/Canvas";

TEST(BundledContent, HoldsTheFiveScenesAndEachLoadsWithoutAFaultOrAWarning) {
    BundledWorld b;
    EXPECT_TRUE(b.scenes.errors().empty());
    std::vector<std::string> names = b.scenes.sceneNames();
    std::vector<std::string> expected(std::begin(test::kBundledScenes), std::end(test::kBundledScenes));
    // Both lists are sorted because only the set of names matters, not the order in which either
    // side lists them. A missing, extra or doubled name still makes them differ.
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected) << "the bundled content holds the product's scenes and nothing else";
    for (const char* name : test::kBundledScenes) {
        SceneLoad load = b.scenes.loadNow(name);
        // Fatal, because the lines below dereference the blueprint. The message picks the first
        // error only if there is one, since front() on an empty list is undefined.
        ASSERT_TRUE(load.blueprint) << name << ": " << (load.errors.empty() ? "" : load.errors.front());
        EXPECT_TRUE(load.errors.empty()) << name;
        Diagnostics diagnostics(load.blueprint->file);
        // Loading and building report separately: load.errors holds what the loader found, and
        // diagnostics what turns up when objects are made from the blueprint. The built objects
        // themselves are not kept.
        b.world.build(*load.blueprint, diagnostics);
        EXPECT_TRUE(diagnostics.empty()) << name << ": " << (diagnostics.empty() ? "" : diagnostics.lines().front());
    }
}

// Every button that takes taps at this moment is drawn, a finger at its centre reaches it, and it
// is at least 96 units across (48 dp on a phone 360 dp high). Returns how many there were.
std::size_t expectEveryButtonTappable(const World& world, const std::string& moment) {
    SCOPED_TRACE(moment);
    // One draw list serves both the measuring and the hit tests, so they judge the same moment.
    // The map below holds pointers into list.items, so the list must stay unchanged until the
    // function returns.
    DrawList list;
    buildDrawList(world, list);
    std::map<Object*, std::pair<float, const DrawItem*>> widest;  // per button: its widest picture
    for (const DrawItem& item : list.items) {
        const Button* button = item.object ? item.object->get<Button>() : nullptr;
        if (!button || !button->acceptsTaps()) continue;
        // The square root of the determinant's size is the mean scale of the two axes, and the
        // absolute value lets a mirrored picture count too. Scaled by 2 both ways, the determinant
        // is 4 and the scale 2, so a picture of 60 by 48 units is 96 across and just passes.
        const float scale = std::sqrt(std::fabs(item.world.determinant()));
        const float across = std::min(item.look.width, item.look.height) * scale;
        auto& best = widest[item.object];
        // A new entry has a null item, so a button's first picture is taken whatever its size.
        // After that only a strictly wider one replaces it, and of equals the first drawn stays.
        if (!best.second || across > best.first) best = {across, &item};
    }
    std::size_t buttons = 0;
    // The second pass walks the objects and not the draw list, so that a button which takes taps
    // but has no picture is found as well.
    world.forEachObject([&](Object& o) {
        const Button* button = o.get<Button>();
        if (!button || !button->acceptsTaps()) return;
        // Counted before the checks, so a button that fails one is still in the total and the
        // caller's count does not fail for the same cause.
        ++buttons;
        auto it = widest.find(&o);
        if (it == widest.end()) {
            ADD_FAILURE() << o.path() << " takes taps but draws nothing of its own: no finger can reach it";
            return;
        }
        const auto [across, item] = it->second;
        EXPECT_GE(across, 96.0f) << o.path();
        // The finger goes to the origin of the widest picture's transform. The hit must be the
        // button's own object: anything else there, or nothing, fails.
        EXPECT_EQ(hitTest(list, item->world.e, item->world.f), &o) << o.path() << " is covered at its centre";
    });
    return buttons;
}

// What the tests need to know of each lesson.
template <class C>
struct Lesson;
// The general template is only declared, so a controller without a specialisation like these does
// not compile in the typed tests. A new lesson needs its scene name and item count here and its
// controller in the Controllers list.
template <>
struct Lesson<EnglishAlphaModels> {
    static constexpr const char* kScene = "ABC Level";
    static constexpr std::size_t kItems = 26;
};
template <>
struct Lesson<NumberModels> {
    static constexpr const char* kScene = "123 level";
    static constexpr std::size_t kItems = 10;
};
template <>
struct Lesson<ShapesModels> {
    static constexpr const char* kScene = "Shapes level";
    static constexpr std::size_t kItems = 10;
};
template <>
struct Lesson<ColorsModels> {
    static constexpr const char* kScene = "Colors level";
    static constexpr std::size_t kItems = 10;
};

// The name must match kScene of the NumberModels lesson. It selects the checks for a lesson whose
// items are counted picture by picture, in place of one example sound per item.
constexpr bool isNumbers(std::string_view scene) { return scene == "123 level"; }

// Fixture of the tests that run once per lesson, with C as the lesson's controller. GoogleTest
// makes a new fixture for each test, so each starts in its own freshly started world and nothing
// done by one test reaches the next.
template <class C>
class BundledLesson : public ::testing::Test {
protected:
    void SetUp() override {
        b.start(Lesson<C>::kScene);
        // A fatal failure in SetUp keeps the test body from running, so the bodies may take it
        // that the right scene is up and started without errors.
        ASSERT_TRUE(b.errors.empty()) << b.errors.front();
        ASSERT_EQ(b.world.sceneName(), Lesson<C>::kScene);
    }
    C& controller() { return b.component<C>(kModels); }
    Object& canvasObject(const std::string& name) { return b.object(kCanvas + "/" + name); }
    // The result of get() is dereferenced unchecked, so the name must be that of a canvas object
    // with a Button.
    Button& button(const std::string& name) { return *canvasObject(name).template get<Button>(); }

    // A button that Off shrinks to nothing: shown (scale 1, button and image on) or hidden.
    void expectShown(const std::string& name, bool shown) {
        Object& o = canvasObject(name);
        const float k = shown ? 1.0f : 0.0f;
        // Exact comparison is meant: 0 and 1 have exact float values, and a button left partly
        // shrunk, at 0.99 say, should fail.
        EXPECT_EQ(o.transform().scale, (Vec3{k, k, k})) << name;
        EXPECT_EQ(o.template get<Button>()->enabled(), shown) << name;
        EXPECT_EQ(o.template get<Image>()->enabled(), shown) << name;
    }
    // The overview: every selection button and Back on, Play shown, Stop and zoom-out hidden,
    // every item in its normal state, the music at full volume.
    void expectOverview(const std::string& after) {
        SCOPED_TRACE("the overview after " + after);
        C& c = controller();
        // One flag is up during a close-up and the other during a sing-along. The tests wait for
        // the matching one to fall before they call this.
        EXPECT_FALSE(c.runUpdateExampleFlag());
        EXPECT_FALSE(c.runUpdateSongFlag());
        for (const Ref<Button>& selection : c.alphabetsButtons()) EXPECT_TRUE(selection->enabled());
        EXPECT_TRUE(button("Back").enabled());
        expectShown("Play", true);
        expectShown("Stop", false);
        // The zoom-out button does not go through expectShown, whose shown scale is 1: this one
        // stands at scale 1000 when shown.
        EXPECT_EQ(canvasObject("ZoomOut").transform().scale, (Vec3{0, 0, 0}));
        EXPECT_FALSE(button("ZoomOut").enabled());
        for (const Ref<Letterscript>& item : c.models())
            EXPECT_TRUE(item->object().template get<Animator>()->IsCurrentState("New State")) << item->object().name();
        EXPECT_EQ(c.mainAudio()->volume(), 1.0f);
    }

    BundledWorld b;
};

struct LessonName {
    template <class C>
    static std::string GetName(int) {
        // The scene name becomes the last part of the test's name, with its spaces replaced: "ABC
        // Level" gives BundledLesson/ABC_Level.
        std::string s = Lesson<C>::kScene;
        std::replace(s.begin(), s.end(), ' ', '_');
        return s;
    }
};
using Controllers = ::testing::Types<EnglishAlphaModels, NumberModels, ShapesModels, ColorsModels>;
TYPED_TEST_SUITE(BundledLesson, Controllers, LessonName);

// Looks only at the object itself, so a caller that also accepts pictures on children has to ask
// for each child.
bool hasVisual(const Object& o) { return o.get<Shape>() || o.get<Text>() || o.get<Picture>(); }

// A lesson sound: a clip from a file that the source starts when enabled, not playing at start.
void expectLessonSound(const AudioSource* source, const std::string& what, float shortest, float longest) {
    // A fatal check here leaves only this helper, not the test that called it: the remaining
    // checks of this source are skipped and the test goes on to its next line.
    ASSERT_NE(source, nullptr) << what;
    ASSERT_NE(source->clip(), nullptr) << what;
    EXPECT_FALSE(source->clip()->file.empty()) << what << " is a silent clip";
    EXPECT_GE(source->clipLength(), shortest) << what;
    EXPECT_LE(source->clipLength(), longest) << what;
    EXPECT_FALSE(source->enabled()) << what;
    EXPECT_FALSE(source->loop()) << what;
}

TYPED_TEST(BundledLesson, TheSceneContractResolvesAndEveryItemHasItsPicturesAndSounds) {
    // The base class depends on the type parameter, so its members are found only through this->,
    // here and in the other typed tests.
    TypeParam& c = this->controller();
    const std::string scene = Lesson<TypeParam>::kScene;
    ASSERT_EQ(c.models().size(), Lesson<TypeParam>::kItems);
    // The items are their own selection buttons, in the same order.
    ASSERT_EQ(c.alphabetsButtons().size(), c.models().size());
    std::set<std::string> names;
    for (std::size_t i = 0; i < c.models().size(); ++i) {
        const Object& item = c.models()[i]->object();
        // Addresses are compared, so entry i of both lists must be the very same object. The size
        // check above keeps the index in range for both.
        EXPECT_EQ(&c.alphabetsButtons()[i]->object(), &item);
        // The sing-along test tells items apart by name alone, so two of the same name would blur
        // its order check.
        EXPECT_TRUE(names.insert(item.name()).second) << "two items named " << item.name();
    }
    // The music holder, found through the class-wide instance, plays the looping music.
    ASSERT_NE(c.mainAudio(), nullptr);
    EXPECT_EQ(&c.mainAudio()->object(), &this->b.object("Music"));
    EXPECT_TRUE(c.mainAudio()->isPlaying());
    EXPECT_TRUE(c.mainAudio()->loop());
    // The start-up found Stop and the zoom-out button: it hid them.
    this->expectShown("Stop", false);
    EXPECT_EQ(this->canvasObject("ZoomOut").transform().scale, (Vec3{0, 0, 0}));
    this->expectShown("Play", true);

    for (const Ref<Letterscript>& ref : c.models()) {
        const Letterscript& item = *ref;
        const Object& o = item.object();
        SCOPED_TRACE(o.path());
        // Something to see at rest: a picture on the item or one of its own children (not an example).
        bool visible = hasVisual(o);
        // A child that is an example does not count: an item with nothing to show but its example
        // would look empty in the overview.
        for (const auto& child : o.children())
            visible = visible || (!child->get<ExampleModelClass>() && hasVisual(*child));
        EXPECT_TRUE(visible);
        expectLessonSound(item.SongAudio.get(), "song", 3.0f, 8.0f);
        const std::vector<ExampleModelClass*> examples = o.findAllInSubtree<ExampleModelClass>();
        if (isNumbers(scene)) {
            const NumberAudio* voice = o.findInSubtree<NumberAudio>();
            ASSERT_NE(voice, nullptr);
            expectLessonSound(voice->object().get<AudioSource>(), "number voice", 0.6f, 4.0f);
            // A number item's name is its numeral, so the item "7" must have seven example
            // pictures. A name that does not begin with a number makes stoi throw and the test
            // fail.
            ASSERT_EQ(examples.size(), static_cast<std::size_t>(std::stoi(o.name()))) << "one picture per count";
            for (const ExampleModelClass* e : examples) {
                const ExampleAudio* count = e->object().findInSubtree<ExampleAudio>();
                ASSERT_NE(count, nullptr) << e->object().path();
                expectLessonSound(count->object().get<AudioSource>(), e->object().path(), 0.2f, 2.0f);
            }
        } else {
            expectLessonSound(item.ExampleAudio.get(), "example sound", 0.6f, 5.0f);
            EXPECT_EQ(examples.size(), scene == "ABC Level" ? 1u : 0u);
        }
        for (const ExampleModelClass* e : examples) {
            const Picture* picture = e->object().get<Picture>();
            ASSERT_NE(picture, nullptr) << e->object().path();
            EXPECT_FALSE(picture->picture().empty());
            ASSERT_NE(e->object().get<Animator>(), nullptr);
        }
        if (scene == "ABC Level") {
            EXPECT_EQ(item.animExapmle.get(), examples.front()->object().get<Animator>());
        }
    }
}

TYPED_TEST(BundledLesson, EveryButtonCanBeTappedWhereItIsDrawnAndIsBigEnoughForASmallFinger) {
    TypeParam& c = this->controller();
    const std::size_t items = c.models().size();
    // Match it's button stands beside Play in the lessons that offer it, Count it's in the numbers.
    const std::string other = this->b.world.sceneName() == "123 level" ? "/Play/Count" : "/Play/Match";
    EXPECT_NE(this->b.world.findObject(kCanvas + other), nullptr) << other;
    // For the 26 letters that is 30 buttons, and for the lessons of ten items 14.
    EXPECT_EQ(expectEveryButtonTappable(this->b.world, "at rest"), items + 4)
        << "the items, Back, Play, the game button and Match it's or Count it's";
    this->b.tap(kCanvas + "/Play");
    EXPECT_EQ(expectEveryButtonTappable(this->b.world, "in the sing-along"), 1u) << "Stop";
    this->b.tap(kCanvas + "/Stop");
    // The last item stands for all of them here; the close-up test below goes through each one.
    this->b.tap(c.models().back()->object().path());
    ASSERT_TRUE(this->b.runUntil([&] { return this->button("ZoomOut").enabled(); }, 30.0));
    // The letters and numerals are traced too: once the close-up has ended, the pencil shows beside it.
    const std::string scene = this->b.world.sceneName();
    if (scene == "ABC Level" || scene == "123 level") {
        // The pencil comes later than the zoom-out button, so the count has to wait for it; taken
        // earlier it could find one button instead of two.
        ASSERT_TRUE(this->b.runUntil([&] { return this->b.object(kCanvas + "/Pencil").activeSelf(); }, 30.0));
        EXPECT_EQ(expectEveryButtonTappable(this->b.world, "in a close-up"), 2u)
            << "the zoom-out button at scale 1000 and the pencil";
    } else {
        EXPECT_EQ(expectEveryButtonTappable(this->b.world, "in a close-up"), 1u) << "the zoom-out button at scale 1000";
    }
}

TYPED_TEST(BundledLesson, TheWholeSingAlongRunsToItsEndEveryItemInOrder) {
    TypeParam& c = this->controller();
    std::vector<std::string> order;
    for (const Ref<Letterscript>& item : c.models()) order.push_back(item->object().name());
    double budget = 5.0;
    // Each song gets its own length plus 2 s for what lies between songs, on top of 5 s for the
    // whole. With songs of 3 to 8 s, 26 letters get between 135 and 265 s; a run that hangs ends
    // there and fails.
    for (const Ref<Letterscript>& item : c.models()) budget += item->SongAudio->clipLength() + 2.0;

    this->b.tap(kCanvas + "/Play");
    // The flag has to be up before the wait for it to fall, or the run would end at once without a
    // song.
    ASSERT_TRUE(c.runUpdateSongFlag());
    this->expectShown("Play", false);
    this->expectShown("Stop", true);
    std::vector<std::string> sung;
    std::map<const AudioSource*, float> reached;
    int loudFrames = 0;
    const bool ended = this->b.runUntil([&] { return !c.runUpdateSongFlag(); }, budget,
                                        [&] {
                                            const Letterscript* current = c.CurrentLetter();
                                            const AudioSource* song = current ? current->SongAudio.get() : nullptr;
                                            // Moments without a current item or a playing song are
                                            // passed over, so the music's volume is judged only
                                            // while a song sounds.
                                            if (!song || !song->isPlaying()) return;
                                            // A song is seen many times as it plays, so a name is
                                            // added only when it differs from the last: A, A, B, B
                                            // becomes A, B. An item that came back after another
                                            // would be listed twice and break the comparison with
                                            // order.
                                            if (sung.empty() || sung.back() != current->object().name())
                                                sung.push_back(current->object().name());
                                            reached[song] = std::max(reached[song], song->time());
                                            if (c.mainAudio()->volume() != 0.1f) ++loudFrames;
                                        });
    ASSERT_TRUE(ended) << "the sing-along did not end in " << budget << " s; it had sung " << sung.size();
    EXPECT_EQ(sung, order);
    EXPECT_EQ(loudFrames, 0) << "the music stays down under every song";
    for (const Ref<Letterscript>& item : c.models()) {
        const AudioSource* song = item->SongAudio.get();
        // The position is sampled only while the song plays, so the last sample may fall short of
        // the end; two frames, about 0.033 s, are allowed. A song of 5 s must be seen at 4.967 s
        // or later, and one never seen reads as 0 and fails.
        EXPECT_GE(reached[song], song->clipLength() - 2.0f / 60.0f) << item->object().name() << " sang to its end";
        EXPECT_FALSE(song->isPlaying());
    }
    // The iterator ends one past the last item, at 26 for the letters.
    EXPECT_EQ(c.songIterator(), static_cast<int>(order.size()));
    this->expectOverview("the last song");
}

TYPED_TEST(BundledLesson, ACloseUpOfEveryItemComesBackToTheOverview) {
    TypeParam& c = this->controller();
    const bool numbers = isNumbers(Lesson<TypeParam>::kScene);
    Button& zoomOut = this->button("ZoomOut");
    const Animator* plane = this->b.object("Lesson/Plane").template get<Animator>();
    // All the close-ups share one world, so the overview checked at the end of each pass is also
    // the state the next tap starts from.
    for (const Ref<Letterscript>& ref : c.models()) {
        Letterscript& item = *ref;
        const std::string path = item.object().path();
        SCOPED_TRACE(path);
        this->b.tap(path);
        ASSERT_EQ(c.CurrentLetter(), &item);

        // Numbers: every counting sound plays to its end cue before the zoom-out button shows.
        std::vector<const AudioSource*> counts;
        if (numbers)
            for (const ExampleModelClass* e : item.object().findAllInSubtree<ExampleModelClass>())
                counts.push_back(e->object().findInSubtree<ExampleAudio>()->object().template get<AudioSource>());
        std::map<const AudioSource*, float> reached;
        const bool shown = this->b.runUntil([&] { return zoomOut.enabled(); }, 30.0,
                                            [&] {
                                                // A sound gets an entry only once it is seen
                                                // playing, so the number of entries tells how many
                                                // were heard. In the other lessons counts is empty
                                                // and nothing is recorded.
                                                for (const AudioSource* s : counts)
                                                    if (s->isPlaying()) reached[s] = std::max(reached[s], s->time());
                                            });
        ASSERT_TRUE(shown) << "no zoom-out button";
        EXPECT_EQ(this->canvasObject("ZoomOut").transform().scale, (Vec3{1000, 1000, 1000}));
        EXPECT_FALSE(this->button("Back").enabled());
        this->expectShown("Play", false);
        EXPECT_TRUE(plane->IsCurrentState("FadeIn"));
        EXPECT_EQ(c.mainAudio()->volume(), 0.1f);
        if (numbers) {
            ASSERT_EQ(reached.size(), counts.size()) << "the button showed before every picture was counted";
            // The end cue may come 0.1 s before the clip's end, and one frame more is allowed for
            // sampling: a clip of 1 s must be seen at about 0.883 s or later.
            for (const AudioSource* s : counts) EXPECT_GE(reached[s], s->clipLength() - 0.1f - 1.0f / 60.0f);
        } else {
            // This looks at the very moment the wait ended, so it has to stay ahead of the next
            // tap.
            EXPECT_TRUE(item.ExampleAudio->isPlaying()) << "the example sound starts as the button shows";
        }
        // Items without an example leave this reference empty and have no fade to check.
        if (item.animExapmle) {
            EXPECT_TRUE(item.animExapmle->IsCurrentState("Example FadeIn"));
        }

        this->b.tap(kCanvas + "/ZoomOut");
        EXPECT_FALSE(zoomOut.enabled());
        ASSERT_TRUE(this->b.runUntil([&] { return !c.runUpdateExampleFlag(); }, 5.0)) << "no way back";
        this->expectOverview("a close-up of " + item.object().name());
    }
}

TEST(BundledMenu, EachLessonButtonLoadsItsLessonBehindTheOverlayAndTheBackKeyComesBack) {
    const struct {
        const char* button;
        const char* scene;
    } cases[] = {{"Menu/Canvas/ABC", "ABC Level"},
                 {"Menu/Canvas/123", "123 level"},
                 {"Menu/Canvas/Shapes", "Shapes level"},
                 {"Menu/Canvas/Colors", "Colors level"}};
    BundledWorld b;
    b.world.loadSceneNow("Main Menu");
    b.world.step();
    EXPECT_EQ(expectEveryButtonTappable(b.world, "the menu"), 5u);  // the lessons and the parents' button
    // The address is kept from the first menu and compared in every lesson: the same address means
    // that the holder outlived the scene change and was not made anew.
    const AudioSource* music = &b.component<AudioSource>("Music");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // From the second pass on, this also proves that the Back key of the pass before led to
        // the menu; the check after the loop does so for the last one.
        ASSERT_EQ(b.world.sceneName(), "Main Menu");
        EXPECT_FALSE(b.component<Image>("Menu/Overlay/Loading").enabled()) << "the menu starts without the overlay";
        b.tap(c.button);
        // The overlay belongs to the menu, so it is checked right after the tap, before the wait
        // below runs on into the lesson's scene.
        EXPECT_TRUE(b.component<Image>("Menu/Overlay/Loading").enabled());
        EXPECT_TRUE(b.component<Image>("Menu/Overlay/Loading/Fill").enabled());
        ASSERT_TRUE(b.runUntil([&] { return b.world.sceneName() == c.scene; }, 1.0));
        EXPECT_EQ(&b.component<AudioSource>("Music"), music) << "one music holder plays on";
        EXPECT_TRUE(music->isPlaying());
        b.back();
        b.world.step();
    }
    ASSERT_EQ(b.world.sceneName(), "Main Menu");
    EXPECT_TRUE(b.errors.empty());
    // The same key that leaves a lesson for the menu asks to quit when pressed in the menu itself.
    b.back();
    EXPECT_TRUE(b.world.quitRequested());
}

}  // namespace
}  // namespace ll
