// The scene contract of the lesson scenes: a scene that would leave a flow stuck is refused when it
// loads, with a message naming the file, the object path and what is missing.

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

#include "host/Button.h"
#include "lesson/CueWindows.h"
#include "support/LessonWorld.h"

namespace ll {
namespace {

using test::JsonDoc;
using test::JsonNode;

// The object at a path ("Level/Canvas/Play") of a scene file's JSON.
JsonNode& at(JsonDoc& scene, const std::string& path) { return test::objectAt(scene, path); }

// Splits the path at its last slash into the owning list and the name to remove.
// "Level/Canvas/ZoomOut" takes "ZoomOut" out of the children of "Level/Canvas". "Music" has no
// slash, so it is taken out of the scene's top-level objects.
void removeObject(JsonDoc& scene, const std::string& path) {
    const std::size_t slash = path.rfind('/');
    JsonNode& list =
        slash == std::string::npos ? test::at(scene, "/objects") : at(scene, path.substr(0, slash))["children"];
    test::removeNamed(list, path.substr(slash == std::string::npos ? 0 : slash + 1));
}

// Components have no name of their own, so the entry is matched by its "type" field. The object
// and its other components stay, which lets a case fault an object that is present but incomplete.
void removeComponent(JsonDoc& scene, const std::string& path, const std::string& type) {
    test::removeNamed(at(scene, path)["components"], type, "type");
}

// A state of a controller, and the transitions from or to it.
void removeState(JsonDoc& scene, const std::string& controller, const std::string& state) {
    JsonNode& c = test::at(scene, "/controllers/" + controller);
    JsonNode& states = c["states"];
    // Erasing moves the later states down by one, so the loop stops at the first match and does
    // not go on with an index that has become stale.
    for (rapidjson::SizeType i = 0; i < states.Size(); ++i)
        if (test::textOf(states[i]["name"]) == state) {
            states.Erase(states.Begin() + i);
            break;
        }
    // RapidJSON asserts when a missing member is read with [], so a controller without transitions
    // has to be left before the list is fetched.
    if (!c.HasMember("transitions")) return;
    JsonNode& transitions = c["transitions"];
    // Runs from the back because an erase shifts only the entries after k, which have been seen
    // already; a forward loop would skip the entry that follows each erased one. The index is
    // unsigned, so the test comes before the decrement, and an empty list gives no pass at all.
    for (rapidjson::SizeType k = transitions.Size(); k-- > 0;)
        if (test::textOf(transitions[k]["from"]) == state || test::textOf(transitions[k]["to"]) == state)
            transitions.Erase(transitions.Begin() + k);
}

// One way to spoil a lesson scene and the fault it must give. The edit is applied to the fixture
// in file, and the result is added to the world under the name in scene.
struct Fault {
    // Also becomes the test's name, so it must be unique in the table and hold nothing but
    // letters, digits and underscores.
    const char* what;
    // The name the world loads the scene by. The expected line starts with this name plus ".json",
    // not with the fixture's file name, so an alphabet case begins with "ABC Level.json: ".
    const char* scene;
    const char* file;
    std::function<void(JsonDoc&)> edit;
    const char* message;  // the whole line after the file name
};
// GoogleTest finds this by argument lookup, so it has to stay in the namespace of Fault. Without
// it a failure would show the struct as raw bytes.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.scene << ": " << f.what; }

class SceneContract : public testing::TestWithParam<Fault> {};

// Loads the spoiled scene into an empty world and asks for two things: no scene has become
// current, and the expected line is among the errors. The line is compared whole, so a change to
// the wording of a message in the checker must be made here too.
TEST_P(SceneContract, IsRefusedWithThePlaceAndWhatIsMissing) {
    const Fault& f = GetParam();
    test::LessonWorld t;
    t.addScene(f.scene, test::editedFixture(f.file, f.edit));
    t.world.loadSceneNow(f.scene);
    // The outcome is looked at after one step, as in the test of the kept holder further down.
    t.world.step();
    // Nothing was loaded before, so a refused scene leaves the name empty; there is no earlier
    // scene whose name could remain.
    EXPECT_EQ(t.world.sceneName(), "") << "the scene is refused";
    const std::string want = std::string(f.scene) + ".json: " + f.message;
    // Searches all the errors rather than comparing the list, because one edit may cause further
    // faults, and a case vouches for just its own.
    EXPECT_NE(std::find(t.errors.begin(), t.errors.end(), want), t.errors.end()) << "wanted: " << want << "\ngot:\n"
                                                                                 << testing::PrintToString(t.errors);
}

// Fixture paths for editedFixture. The scene name is given separately in each case and has to
// match the content: kNumbers goes with "123 level", kMenu with "Main Menu".
const char* kAbc = "lessons/abc.json";
const char* kNumbers = "lessons/numbers.json";
const char* kShapes = "lessons/shapes.json";
const char* kMenu = "lessons/menu.json";

// The cases run from missing objects and components, through missing states and wrong bindings, to
// timings that would make a flow miss its cue, and end with the menu and a selection button. A new
// case needs an edit that brings about its own message whatever else it causes.
INSTANTIATE_TEST_SUITE_P(
    Lessons, SceneContract,
    testing::Values(
        Fault{"NoZoomOutButton", "ABC Level", kAbc, [](JsonDoc& j) { removeObject(j, "Level/Canvas/ZoomOut"); },
              "Level/Canvas: no object with ZoomOut5050Script (and a Button) below CanvasScript"},
        Fault{"BackButtonOfAnotherLesson", "Shapes level", kShapes,
              [](JsonDoc& j) {
                  // Both the component's type and the component its tap names are changed. The
                  // button is then a consistent one of the colours lesson, and what is left to
                  // report is that the shapes lesson lacks its own.
                  JsonNode& back = at(j, "Level/Canvas/Back");
                  test::set(j, back, "/components/0/type", test::textIn(j, "colors"));
                  test::set(j, back, "/components/1/onTap/component", test::textIn(j, "colors"));
              },
              "Level/Canvas: no object with Shapes (and a Button) below CanvasScript"},
        Fault{"StopWithoutImage", "ABC Level", kAbc,
              [](JsonDoc& j) { removeComponent(j, "Level/Canvas/Stop", "Image"); },
              "Level/Canvas/Stop: the StopButtonScript object has no Image"},
        Fault{"NoCanvas", "ABC Level", kAbc, [](JsonDoc& j) { removeComponent(j, "Level/Canvas", "CanvasScript"); },
              "Level: no object with CanvasScript below Level"},
        Fault{"NoLevel", "ABC Level", kAbc, [](JsonDoc& j) { removeComponent(j, "Level", "Level"); },
              "Level/Models: no object with Level above this lesson controller"},
        Fault{"NoPlane", "ABC Level", kAbc, [](JsonDoc& j) { removeObject(j, "Level/Plane"); },
              "Level: no object with PlaneScript (and an Animator) below RootScript"},
        Fault{"PlaneWithoutFadeOut", "ABC Level", kAbc, [](JsonDoc& j) { removeState(j, "plane", "FadeOut"); },
              "Level/Plane: the backdrop plane's Animator (controller 'plane') has no state \"FadeOut\""},
        Fault{"ItemWithoutSong", "ABC Level", kAbc, [](JsonDoc& j) { removeObject(j, "Level/Models/B/Song"); },
              "Level/Models/B: no object with SongAudio (and an AudioSource) below this lesson item"},
        Fault{"ItemWithoutExampleSound", "Shapes level", kShapes,
              [](JsonDoc& j) { removeObject(j, "Level/Models/Square/Sound"); },
              "Level/Models/Square: no object with ExampleAudio (and an AudioSource) below this lesson item"},
        Fault{"SongThatNeverStarts", "ABC Level", kAbc,
              [](JsonDoc& j) {
                  // The AudioSource is still there, so the check for a missing song passes and the
                  // one on how the song starts is reached.
                  test::set(j, at(j, "Level/Models/A/Song"), "/components/1/playWhenEnabled", JsonNode(false));
              },
              "Level/Models/A/Song: the song never starts: the lesson starts it by enabling its AudioSource, "
              "which needs \"playWhenEnabled\": true"},
        Fault{"ItemWithoutAnimator", "ABC Level", kAbc,
              [](JsonDoc& j) { removeComponent(j, "Level/Models/C", "Animator"); },
              "Level/Models/C: the lesson item has no Animator"},
        Fault{"ItemWithoutStopIdle", "Shapes level", kShapes, [](JsonDoc& j) { removeState(j, "item", "StopIdle"); },
              "Level/Models/Circle: the lesson item's Animator (controller 'item') has no state \"StopIdle\""},
        Fault{"ItemWithoutZoomIn5050", "123 level", kNumbers, [](JsonDoc& j) { removeState(j, "item", "ZoomIn5050"); },
              "Level/Models/One: the lesson item's Animator (controller 'item') has no state \"ZoomIn5050\""},
        Fault{"ItemWithoutTheClosingTransition", "ABC Level", kAbc,
              [](JsonDoc& j) { test::at(j, "/controllers/item/transitions").SetArray(); },
              "Level/Models/A: the lesson item's Animator (controller 'item') has no transition "
              "\"ZoomOut5050 -> New State\"; the close-up ends on it"},
        Fault{"LetterWithoutExample", "ABC Level", kAbc, [](JsonDoc& j) { removeObject(j, "Level/Models/B/Ball"); },
              "Level/Models/B: no object with ExampleModelClass (and an Animator) below this letter, and no "
              "\"animExapmle\" given: the close-up plays the letter's example"},
        Fault{"ExampleWithoutFadeOut", "ABC Level", kAbc,
              [](JsonDoc& j) { removeState(j, "example", "Example FadeOut"); },
              "Level/Models/A/Apple: the example's Animator (controller 'example') has no state \"Example FadeOut\""},
        Fault{"NumberWithoutVoice", "123 level", kNumbers,
              [](JsonDoc& j) { removeObject(j, "Level/Models/One/Voice"); },
              "Level/Models/One: no object with NumberAudio (and an AudioSource) below this number"},
        Fault{"ExampleWithoutSound", "123 level", kNumbers,
              [](JsonDoc& j) { removeObject(j, "Level/Models/One/Dot/DotSound"); },
              "Level/Models/One/Dot: no object with ExampleAudio (and an AudioSource) below this example model"},
        Fault{"NoMusicHolder", "ABC Level", kAbc, [](JsonDoc& j) { removeObject(j, "Music"); },
              "Level/Models: no background-music holder: the scene needs an object with BGAudio and an "
              "AudioSource (unless one is already kept from an earlier scene)"},
        Fault{"ZoomOutBoundElsewhere", "ABC Level", kAbc,
              [](JsonDoc& j) {
                  // Just the operation changes. The button still calls the right component on the
                  // right object, so this shows that the check compares the operation's name as
                  // well as its target.
                  test::set(j, at(j, "Level/Canvas/ZoomOut"), "/components/1/onTap/operation",
                            test::textIn(j, "SongAudioPlay"));
              },
              "Level/Canvas/ZoomOut: the zoom-out button calls EnglishAlphaModels.SongAudioPlay; it must call "
              "EnglishAlphaModels.ZoomOutL of Level/Models"},
        Fault{"PlayUnbound", "Shapes level", kShapes,
              [](JsonDoc& j) { test::erase(at(j, "Level/Canvas/Play"), "/components/1/onTap"); },
              "Level/Canvas/Play: the Play button calls nothing; it must call ShapesModels.SongAudioPlay of "
              "Level/Models"},
        Fault{"ZoomOutLeftBeforeItsEndCue", "ABC Level", kAbc,
              [](JsonDoc& j) {
                  // exitTime is a fraction of the state's length and duration is in seconds. The
                  // state lasts 0.625 s, so it is left after 0.5 * 0.625 + 0.1 = 0.4125 s. The
                  // close-up polls for 0.8 * 0.625 = 0.5 s and wants 0.1 s more, so 0.6 s would be
                  // needed.
                  test::set(j, "/controllers/item/transitions/0/exitTime", JsonNode(0.5));
                  test::set(j, "/controllers/item/transitions/0/duration", JsonNode(0.1));
              },
              "Level/Models/A: the Animator (controller 'item') leaves \"ZoomOut5050\" by \"ZoomOut5050 -> New State\" "
              "0.4125 s after it begins, but the close-up waits for 0.8 of it (0.5 s) and needs it held 0.1 s longer "
              "(a frame at the lowest frame rate, with its rounding): the flow would never go on"},
        // Held past the zoom-out's end cue, but begun before it: the flow ends on the transition first and
        // the key it leaves behind stops the item's next close-up.
        Fault{"ClosingTransitionBeforeTheZoomOutHasFinished", "123 level", kNumbers,
              [](JsonDoc& j) {
                  // With a state of 0.625 s, as in the case above, this holds for 0.7 * 0.625 +
                  // 0.5 = 0.9375 s, well past the 0.6 s needed. The holding rule is therefore met,
                  // and the fault comes from the separate rule that the closing transition begins
                  // at the state's end.
                  test::set(j, "/controllers/item/transitions/0/exitTime", JsonNode(0.7));
                  test::set(j, "/controllers/item/transitions/0/duration", JsonNode(0.5));
              },
              "Level/Models/One: the lesson item's Animator (controller 'item'): the transition \"ZoomOut5050 -> New "
              "State\" leaves \"ZoomOut5050\" at 0.7 of it; NumberModels's close-up needs it to leave when "
              "\"ZoomOut5050\" has finished (an exitTime of 1)"},
        Fault{"ZoomInMiddleLeftBeforeItsEndCue", "Shapes level", kShapes,
              [](JsonDoc& j) {
                  // The same sum for a zoom-in: 0.6 * 0.625 + 0.1 = 0.475 s, which falls 0.025 s
                  // short of the polled point itself, before the extra 0.1 s is counted.
                  test::append(
                      j, test::at(j, "/controllers/item/transitions"),
                      test::jsonIn(j,
                                   R"({"from": "ZoomInMiddle", "to": "New State", "exitTime": 0.6, "duration": 0.1})"));
              },
              "Level/Models/Circle: the Animator (controller 'item') leaves \"ZoomInMiddle\" by \"ZoomInMiddle -> New "
              "State\" 0.475 s after it begins, but the close-up waits for 0.8 of it (0.5 s) and needs it held 0.1 "
              "s longer (a frame at the lowest frame rate, with its rounding): the flow would never go on"},
        Fault{
            "AnEarlierTransitionLeavesTheClosingOnesState", "123 level", kNumbers,
            [](JsonDoc& j) {
                // The new transition goes in at index 0, ahead of the closing one, because the
                // order of the list matters here: the earlier one takes the item out of
                // "ZoomOut5050", and the transition the flow waits for never begins. The closing
                // transition is still in the list, so the check for a missing one would not catch
                // this.
                test::insert(
                    j, test::at(j, "/controllers/item/transitions"), 0,
                    test::jsonIn(j, R"({"from": "ZoomOut5050", "to": "StopIdle", "exitTime": 1.0, "duration": 0.25})"));
            },
            "Level/Models/One: the lesson item's Animator (controller 'item') leaves \"ZoomOut5050\" by \"ZoomOut5050 -> "
            "StopIdle\" before \"ZoomOut5050 -> New State\", on which the close-up ends"},
        Fault{
            "CountingPictureLeftBeforeItsEndCue", "123 level", kNumbers,
            [](JsonDoc& j) {
                // Replaces the whole list, so this is the one transition of the controller. With
                // no duration to add, the state is left after 0.5 * 0.625 = 0.3125 s, before the
                // counting's point at 0.5 s.
                test::set(
                    j, "/controllers/example/transitions",
                    test::jsonIn(
                        j, R"([{"from": "Example FadeIn", "to": "Example FadeOut", "exitTime": 0.5, "duration": 0}])"));
            },
            "Level/Models/One/Dot: the Animator (controller 'example') leaves \"Example FadeIn\" by \"Example FadeIn -> "
            "Example FadeOut\" 0.3125 s after it begins, but the counting waits for 0.8 of it (0.5 s) and needs it "
            "held 0.1 s longer (a frame at the lowest frame rate, with its rounding): the flow would never go on"},
        Fault{
            "BackButtonBoundToPlay", "ABC Level", kAbc,
            [](JsonDoc& j) {
                // The button keeps its component and target, so it is not unbound; it calls an
                // operation that does not lead back to the menu.
                test::set(j, at(j, "Level/Canvas/Back"), "/components/1/onTap/operation", test::textIn(j, "Play"));
            },
            "Level/Canvas/Back: the Back button calls ABClevel.Play; it must call ABClevel.Playback of Level/Canvas/Back, "
            "which returns to the menu"},
        Fault{"MenuWithoutOverlay", "Main Menu", kMenu, [](JsonDoc& j) { removeObject(j, "Menu/Overlay"); },
              "Menu: no object with findcanvas below Level: the menu has no loading overlay"},
        Fault{"OverlayWithoutFill", "Main Menu", kMenu,
              [](JsonDoc& j) { removeObject(j, "Menu/Overlay/Loading/Fill"); },
              "Menu/Overlay/Loading: no object with fillscript (and an Image) below Loadingscript: the loading "
              "overlay has no fill"},
        Fault{"LessonButtonCallingNothing", "Main Menu", kMenu,
              [](JsonDoc& j) { test::erase(at(j, "Menu/Canvas/Shapes"), "/components/1/onTap"); },
              "Menu/Canvas/Shapes: the lesson button does not call its launcher; it must call Shapes.Play of "
              "Menu/Canvas/Shapes, which loads 'Shapes level'"},
        Fault{"LauncherWithoutButton", "Main Menu", kMenu,
              [](JsonDoc& j) { removeComponent(j, "Menu/Canvas/123", "Button"); },
              "Menu/Canvas/123: the level launcher Numbers has no Button on its object to call Numbers.Play of "
              "Menu/Canvas/123, which loads '123 level'"},
        Fault{"SelectionOfNoItem", "ABC Level", kAbc,
              [](JsonDoc& j) {
                  // "Level/Plane" is an object that exists, so the argument resolves. It is
                  // refused for being no lesson item, not for naming nothing.
                  test::set(j, at(j, "Level/Canvas/SelectB"), "/components/1/onTap/argument",
                            test::textIn(j, "Level/Plane"));
              },
              "Level/Canvas/SelectB: the selection button's argument must be an active lesson item (an object "
              "with Letterscript) below Level/Models"}),
    [](const auto& info) { return std::string(info.param.what); });

// The counterpart of the table above: the spoiled cases prove something only if the unedited
// fixtures bring no fault themselves.
TEST(SceneContract, TheBundledFixturesAreClean) {
    // "123 level" is left out because its fixture carries a warning on purpose;
    // ANumberWithoutExamplesIsAWarningThatStillLoads covers it.
    for (const char* scene : {"ABC Level", "Shapes level", "Colors level"}) {
        test::LessonWorld t;
        auto load = t.scenes.loadNow(scene);
        ASSERT_TRUE(load.blueprint) << testing::PrintToString(load.errors);
        // Building into a Diagnostics of the test's own gives access to the lines themselves. The
        // demand is for no line at all, which is stricter than the hasErrors() asked for in the
        // warning tests below.
        Diagnostics faults(scene);
        t.world.build(*load.blueprint, faults);
        EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults.lines());
    }
}

// A transition written without "duration" lasts 0 s: the close-up still ends on it (a transition is
// under way for one frame at the least), so the scene loads, and `check` warns.
// A zoom state held past its polled point (0.8 of 0.625 s) for just the narrowest cue window is
// accepted, and every accepted frame rate then polls inside it; a hair less is refused.
TEST(SceneContract, AStateHeldTheNarrowestWindowPastItsPointIsSeenAtEveryRate) {
    // Makes a shapes scene whose zoom-in is left a given time after its polled point. The exitTime
    // stays at 0.8, which is that point, so the duration alone is the time held past it: 0.1 gives
    // 0.5 + 0.1 = 0.6 s in all.
    auto heldFor = [](double seconds) {
        return test::editedFixture(kShapes, [seconds](JsonDoc& j) {
            JsonNode transition = test::jsonIn(j, R"({"from": "ZoomInMiddle", "to": "New State", "exitTime": 0.8})");
            // The number is added through the document's allocator, which must own the memory of
            // whatever ends up in the document. The finished value is then moved into the list,
            // since RapidJSON values cannot be copied implicitly.
            transition.AddMember("duration", seconds, j.GetAllocator());
            test::append(j, test::at(j, "/controllers/item/transitions"), std::move(transition));
        });
    };
    {
        test::LessonWorld t;
        // Held until 0.5999 s where 0.6 s is needed, so the limit is tested from just below; the
        // loop that follows tests it from exactly on it.
        t.addScene("Shapes level", heldFor(0.0999));
        t.start("Shapes level");
        EXPECT_EQ(t.world.sceneName(), "") << "held 0.0999 s past its point: refused";
    }
    // At the lowest rate the window is about one frame wide, so a single poll has to land in it.
    // At 60 a frame is about 0.017 s and around six polls fit. The uneven rates place the polls at
    // other offsets from the cue.
    for (int fps : {kLowestFrameRate, kLowestFrameRate + 2, 60, 97}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        // The world's fixed step is one frame of the rate under test, so frames(n) lasts n / fps
        // seconds.
        test::LessonWorld t(WorldOptions{1.0 / fps});
        t.addScene("Shapes level", heldFor(0.1));
        t.start("Shapes level");
        // Stops here if the scene was refused, since the tap and the button lookup below need it
        // loaded.
        ASSERT_TRUE(t.errors.empty()) << t.errors.front();
        t.tap("SelectCircle");
        // Twice the rate is two seconds of world time at each rate, long enough for a zoom-in held
        // 0.6 s to have passed its cue.
        t.frames(2 * fps);
        // The zoom-out button is switched on when the zoom-in's end is seen, so a button still off
        // means that no poll fell inside the window.
        EXPECT_TRUE(t.component<Button>("ZoomOut").enabled()) << "the zoom-in's end cue was missed";
    }
}

// The scene is built twice: first by hand, to read the diagnostics with their warning, then
// through start(), to show that a warning does not keep it from becoming the current scene.
TEST(SceneContract, AZeroLengthTransitionThatTheCloseUpEndsOnIsAWarningThatStillLoads) {
    test::LessonWorld t;
    t.addScene("ABC Level", test::editedFixture(
                                kAbc, [](JsonDoc& j) { test::erase(j, "/controllers/item/transitions/0/duration"); }));
    auto load = t.scenes.loadNow("ABC Level");
    ASSERT_TRUE(load.blueprint);
    Diagnostics faults("abc.json");
    t.world.build(*load.blueprint, faults);
    EXPECT_FALSE(faults.hasErrors());
    // The whole list is compared, so the warning must come once. It names Level/Models/A although
    // the scene has further items, B and C.
    EXPECT_EQ(faults.lines(),
              std::vector<std::string>{
                  "abc.json: Level/Models/A: the lesson item's Animator (controller 'item'): the "
                  "transition \"ZoomOut5050 -> New State\" that the close-up ends on lasts 0 s (a missing "
                  "\"duration\" is 0): it is seen for one frame only, and the picture jumps"});
    t.start("ABC Level");
    EXPECT_EQ(t.world.sceneName(), "ABC Level");
}

// Uses the fixture as it stands, where Zero has no example model. Comparing the full list also
// proves that no other number of the scene draws a warning.
TEST(SceneContract, ANumberWithoutExamplesIsAWarningThatStillLoads) {
    test::LessonWorld t;
    auto load = t.scenes.loadNow("123 level");
    ASSERT_TRUE(load.blueprint);
    Diagnostics faults("numbers.json");
    t.world.build(*load.blueprint, faults);
    EXPECT_FALSE(faults.hasErrors());
    EXPECT_EQ(faults.lines(), std::vector<std::string>{
                                  "numbers.json: Level/Models/Zero: this number has no example model: its voice is "
                                  "never switched off, so a second close-up of it never plays the voice and never "
                                  "shows the zoom-out button"});
    t.start("123 level");
    EXPECT_EQ(t.world.sceneName(), "123 level");
    // A warning is not passed on as an error of the world, so this list stays empty although the
    // build above reported a line.
    EXPECT_TRUE(t.errors.empty());
}

// The same edit as the NoMusicHolder case, which is refused in an empty world. Here the menu runs
// first and leaves its holder behind, so the order of the two loads is what makes the scene
// acceptable.
TEST(SceneContract, AHolderKeptFromAnEarlierSceneServes) {
    test::LessonWorld t;
    t.addScene("ABC Level", test::editedFixture(kAbc, [](JsonDoc& j) { removeObject(j, "Music"); }));
    t.start("Main Menu");
    t.world.loadSceneNow("ABC Level");
    t.world.step();
    EXPECT_TRUE(t.errors.empty()) << t.errors.front();
    EXPECT_EQ(t.world.sceneName(), "ABC Level");
    t.tap("SelectA");
    t.frames(40);
    // Loading without a fault is not enough: the lowered volume during the close-up shows that the
    // lesson really works on the kept holder.
    EXPECT_FLOAT_EQ(t.musicVolume(), 0.1f);
}

// The edit takes the same kind of song away as the ItemWithoutSong case; the inactive flag makes
// the difference.
TEST(SceneContract, AnInactiveItemIsNotChecked) {
    // It takes part in no flow, so a missing song below it does not matter.
    test::LessonWorld t;
    t.addScene("ABC Level", test::editedFixture(kAbc, [](JsonDoc& j) {
                   removeObject(j, "Level/Models/C/Song");
                   test::set(j, at(j, "Level/Models/C"), "/active", JsonNode(false));
                   // The button that selects C has to go too. Its argument must be an active
                   // lesson item, so left in place it would be a fault of its own and hide what
                   // this test asks.
                   removeObject(j, "Level/Canvas/SelectC");
               }));
    t.start("ABC Level");
    EXPECT_TRUE(t.errors.empty()) << t.errors.front();
}

}  // namespace
}  // namespace ll
